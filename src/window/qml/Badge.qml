import QtQuick

// The mode badge: a breathing halo under a solid circle carrying a microphone or a wand.
Item {
    id: badge
    width: 22
    height: 22

    property color color: "red"
    property bool wand: false

    Rectangle {
        id: halo
        anchors.centerIn: parent
        width: 22
        height: 22
        radius: 11
        color: badge.color
        opacity: 0.35
        SequentialAnimation on scale {
            running: badge.visible
            loops: Animation.Infinite
            NumberAnimation { from: 0.85; to: 1.25; duration: 700; easing.type: Easing.InOutQuad }
            NumberAnimation { from: 1.25; to: 0.85; duration: 700; easing.type: Easing.InOutQuad }
        }
    }

    Rectangle {
        anchors.centerIn: parent
        width: 18
        height: 18
        radius: 9
        color: badge.color

        // Microphone: a capsule on a short stand.
        Item {
            visible: !badge.wand
            anchors.fill: parent
            Rectangle { x: 7; y: 3.5; width: 4; height: 7; radius: 2; color: "white" }
            Rectangle { x: 8.5; y: 11; width: 1; height: 2.5; color: "white" }
            Rectangle { x: 6.5; y: 13.5; width: 5; height: 1; color: "white" }
        }

        // Wand: a diagonal stick with a spark at its tip.
        Item {
            visible: badge.wand
            anchors.fill: parent
            Rectangle {
                x: 4; y: 8.25; width: 9; height: 1.5; radius: 0.75; color: "white"
                rotation: -45
            }
            Rectangle { x: 11; y: 3.5; width: 3; height: 3; radius: 1.5; color: "white" }
        }
    }
}
