import QtQuick
import QtQuick.Templates as T
import Voxlin.Ui

// A thin track filled with the accent up to a white knob.
T.Slider {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitHandleWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitHandleHeight + topPadding + bottomPadding)

    padding: Theme.spacingXS

    background: Item {
        implicitWidth: control.horizontal ? 160 : 20
        implicitHeight: control.horizontal ? 20 : 160
        x: control.leftPadding
        y: control.topPadding
        width: control.availableWidth
        height: control.availableHeight

        Rectangle {
            readonly property real thickness: 4
            x: control.horizontal ? 0 : (parent.width - thickness) / 2
            y: control.horizontal ? (parent.height - thickness) / 2 : 0
            width: control.horizontal ? parent.width : thickness
            height: control.horizontal ? thickness : parent.height
            radius: thickness / 2
            color: Theme.faint

            Rectangle {
                y: control.horizontal ? 0 : control.visualPosition * parent.height
                width: control.horizontal ? control.position * parent.width : parent.width
                height: control.horizontal ? parent.height : control.position * parent.height
                radius: parent.radius
                color: control.enabled ? Theme.accent : Theme.tertiary
            }
        }
    }

    handle: Rectangle {
        x: control.leftPadding + (control.horizontal
                                  ? control.visualPosition * (control.availableWidth - width)
                                  : (control.availableWidth - width) / 2)
        y: control.topPadding + (control.horizontal
                                 ? (control.availableHeight - height) / 2
                                 : control.visualPosition * (control.availableHeight - height))
        implicitWidth: 18
        implicitHeight: 18
        radius: width / 2
        color: Theme.surface
        border.width: 1
        border.color: control.pressed ? Theme.keyDepth : Theme.outline

        FocusRing {
            target: control
            cornerRadius: parent.radius
        }
    }
}
