import QtQuick
import Voxlin.Ui

// Nine live level bars, oldest on the left. They ripple in from the left after the capsule
// appears and drop together when it leaves.
Row {
    id: bars
    height: 20
    spacing: 2.5

    property var levels: []
    property bool shown: true

    Repeater {
        model: 9
        Rectangle {
            id: bar
            required property int index
            readonly property real level: Math.max(0, Math.min(1, Number(bars.levels[index]) || 0))
            width: 3
            height: 4 + 16 * level
            radius: 1.5
            color: Theme.inverse
            anchors.verticalCenter: parent.verticalCenter
            Behavior on height { NumberAnimation { duration: 80; easing.type: Easing.OutQuad } }

            opacity: 0
            transform: Scale {
                id: stretch
                origin.y: bar.height / 2
                yScale: 0.1
            }
            states: State {
                name: "on"
                when: bars.shown
                PropertyChanges { target: bar; opacity: 1 }
                PropertyChanges { target: stretch; yScale: 1 }
            }
            transitions: [
                Transition {
                    to: "on"
                    SequentialAnimation {
                        PauseAnimation { duration: 60 + 30 * (bar.index + 1) }
                        SpringMotion {
                            targets: [bar, stretch]
                            properties: "opacity,yScale"
                            response: 0.42
                            dampingFraction: 0.58
                        }
                    }
                },
                Transition {
                    to: ""
                    NumberAnimation {
                        targets: [bar, stretch]
                        properties: "opacity,yScale"
                        duration: 120
                        easing.type: Easing.InQuad
                    }
                }
            ]
        }
    }
}
