import QtQuick
import Voxlin.Ui

// The mode badge: a breathing halo under a solid circle carrying the glyph. It pops in with a
// small twist after the capsule and leaves with it.
Item {
    id: badge
    width: 22
    height: 22

    property color color: Theme.red
    property string symbol: "mic.fill"
    // The pill's shown state; the badge follows it a moment later.
    property bool shown: true
    // The halo breathes only while the badge's phase is the one shown.
    property bool pulsing: true

    Capsule {
        id: halo
        anchors.centerIn: parent
        width: 22
        height: 22
        color: badge.color
        opacity: 0.35
        scale: 0.85
        SequentialAnimation on scale {
            running: badge.visible && badge.shown && badge.pulsing
            loops: Animation.Infinite
            NumberAnimation { from: 0.85; to: 1.25; duration: 700; easing.type: Easing.InOutQuad }
            NumberAnimation { from: 1.25; to: 0.85; duration: 700; easing.type: Easing.InOutQuad }
        }
    }

    Capsule {
        anchors.centerIn: parent
        width: 18
        height: 18
        color: badge.color

        Symbol {
            anchors.centerIn: parent
            name: badge.symbol
            size: 11
            weight: Font.DemiBold
            color: Theme.inverse
        }
    }

    // Hidden pose; the "on" state takes the badge to its resting pose.
    scale: 0.2
    rotation: -30
    opacity: 0
    states: State {
        name: "on"
        when: badge.shown
        PropertyChanges { target: badge; scale: 1; rotation: 0; opacity: 1 }
    }
    transitions: [
        Transition {
            to: "on"
            SequentialAnimation {
                PauseAnimation { duration: 60 }
                SpringMotion {
                    properties: "scale,rotation,opacity"
                    response: 0.42
                    dampingFraction: 0.58
                }
            }
        },
        Transition {
            to: ""
            NumberAnimation { properties: "scale,rotation,opacity"; duration: 120; easing.type: Easing.InQuad }
        }
    ]
}
