import QtQuick
import Voxlin.Ui

// Whether dictation is ready: a white capsule with a glowing dot and a short text.
Rectangle {
    id: badge
    property bool ready: false
    readonly property color dotColor: ready ? Theme.green : Theme.orange

    implicitWidth: row.implicitWidth + 22
    implicitHeight: row.implicitHeight + 12
    radius: height / 2
    color: Theme.surface
    border.width: 1
    border.color: Theme.line

    component Pop: SpringMotion { response: Theme.pop.response; dampingFraction: Theme.pop.dampingFraction }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: Theme.spacingS
        Item {
            width: 7
            height: 7
            anchors.verticalCenter: parent.verticalCenter
            // The glow: the dot's colour spread 3 points around it, fading out.
            Repeater {
                model: 3
                Rectangle {
                    required property int index
                    anchors.centerIn: parent
                    width: 7 + 2 * (index + 1)
                    height: width
                    radius: width / 2
                    color: badge.dotColor
                    opacity: 0.6 * (0.35 - 0.1 * index)
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: badge.dotColor
                Behavior on color { ColorAnimation { duration: 300 } }
            }
        }
        CrossFadeText {
            anchors.verticalCenter: parent.verticalCenter
            width: implicitWidth
            text: badge.ready ? "Ready to dictate" : "Setup needed"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontFootnote
            font.weight: Font.Medium
            color: Theme.primary
        }
    }
}
