import QtQuick
import QtQuick.Templates as T
import Voxlin.Ui

// Eight spokes fading around the circle, in the secondary ink; they turn only while running.
T.BusyIndicator {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 0

    contentItem: Spokes {
        implicitWidth: 20
        implicitHeight: 20
        running: control.running && control.visible
        opacity: control.running ? 1 : 0
    }

    component Spokes: Item {
        id: spinner
        property bool running

        Repeater {
            model: 8
            Rectangle {
                id: spoke
                required property int index
                x: (spinner.width - width) / 2
                width: Math.max(1.5, spinner.width / 10)
                height: spinner.height * 0.28
                radius: width / 2
                color: Theme.secondary
                opacity: 0.25 + 0.75 * spoke.index / 7
                transform: Rotation {
                    origin.x: spoke.width / 2
                    origin.y: spinner.height / 2
                    angle: spoke.index * 45
                }
            }
        }

        RotationAnimator on rotation {
            running: spinner.running
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
        }
    }
}
