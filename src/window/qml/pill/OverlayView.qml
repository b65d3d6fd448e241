import QtQuick
import Voxlin.Ui

// The pill: a dark capsule with the recording badge and level bars, a spinner and a text
// while working, a wand and a text while polishing, or a warning and a message. Draws only
// from `overlay`; it pops out of the side that faces its anchor when `visible` turns true.
Item {
    id: root
    width: 420
    height: 96

    required property OverlayModel overlay

    // OverlayModel.PhaseKind
    readonly property int kindRecording: 0
    readonly property int kindWorking: 1
    readonly property int kindPolishing: 2
    readonly property int kindMessage: 3

    readonly property int kind: overlay.phaseKind
    readonly property bool shown: overlay.visible
    readonly property bool below: overlay.placeBelow
    property color modeColor: overlay.promptMode ? Theme.blue : Theme.red
    Behavior on modeColor { ColorAnimation { duration: 300; easing.type: Easing.InOutQuad } }

    // The capsule as drawn now (scale included), for the window's shape.
    readonly property rect capsuleRect: {
        const s = pill.scale;
        const w = pill.width * s;
        const h = pill.height * s;
        const x = pill.x + (pill.width - w) / 2;
        const y = (root.below ? pill.y : pill.y + pill.height - h) + pill.offset;
        return Qt.rect(x, y, w, h);
    }

    // Phase changes move with a spring of 0.38 s, damping 0.72.
    component PhaseAnimation: SpringMotion {
        response: 0.38
        dampingFraction: 0.72
    }

    // One phase's content: it comes in and goes out with a fade and a scale from 0.6.
    component PhaseContent: Row {
        property bool active: false
        property real leading: 10
        property real trailing: 10
        x: leading
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.spacingM
        opacity: active ? 1 : 0
        scale: active ? 1 : 0.6
        // Stays visible at opacity 0: a hidden Row would stop laying out its children.
        Behavior on opacity { PhaseAnimation {} }
        Behavior on scale { PhaseAnimation {} }
    }

    // The text of the working and polishing phases; a new text cross-fades over the old.
    component PhaseText: Item {
        id: phaseText
        property string text
        implicitWidth: current.implicitWidth
        implicitHeight: current.implicitHeight
        Behavior on implicitWidth { PhaseAnimation {} }
        onTextChanged: {
            previous.text = current.text;
            previous.opacity = 1;
            current.text = phaseText.text;
            current.opacity = 0;
            fade.restart();
        }
        Text {
            id: previous
            opacity: 0
            color: Theme.inverse
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontFootnote
            font.weight: Font.Medium
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            id: current
            color: Theme.inverse
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontFootnote
            font.weight: Font.Medium
            anchors.verticalCenter: parent.verticalCenter
        }
        ParallelAnimation {
            id: fade
            NumberAnimation { target: current; property: "opacity"; to: 1; duration: 200 }
            NumberAnimation { target: previous; property: "opacity"; to: 0; duration: 200 }
        }
        Component.onCompleted: current.text = text
    }

    readonly property Item activeContent: [recording, working, polishing, message][kind]

    // The width the capsule is heading for, for the placement to keep on screen.
    Binding {
        target: root.overlay
        property: "capsuleWidth"
        value: root.activeContent.leading + root.activeContent.implicitWidth
               + root.activeContent.trailing
    }

    Item {
        id: pill
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.below ? 16 : root.height - 16 - height
        width: root.activeContent.leading + root.activeContent.implicitWidth
               + root.activeContent.trailing
        height: root.activeContent.implicitHeight + 14
        Behavior on width { PhaseAnimation {} }

        Behavior on height { PhaseAnimation {} }

        // Hidden pose: small, faded, nudged toward the anchor; "on" is the resting pose.
        property real offset: root.below ? -6 : 6
        scale: 0.4
        opacity: 0
        transformOrigin: root.below ? Item.Top : Item.Bottom
        transform: Translate { y: pill.offset }
        states: State {
            name: "on"
            when: root.shown
            PropertyChanges { target: pill; scale: 1; opacity: 1; offset: 0 }
        }
        transitions: [
            Transition {
                to: "on"
                SpringMotion {
                    properties: "scale,opacity,offset"
                    response: 0.42
                    dampingFraction: 0.58
                }
            },
            Transition {
                to: ""
                NumberAnimation { properties: "scale,opacity,offset"; duration: 160; easing.type: Easing.InQuad }
            }
        ]

        // A soft shadow two points down, drawn as fading rings (the renderer has no blur).
        Repeater {
            model: 3
            Capsule {
                required property int index
                readonly property real spread: 2 * (index + 1)
                x: -spread
                y: 2 - spread
                width: pill.width + 2 * spread
                height: pill.height + 2 * spread
                color: Qt.alpha(Theme.shadow, 0.3 / (index + 2))
            }
        }

        Capsule {
            anchors.fill: parent
            color: Theme.pill
            strokeWidth: 0.5
            strokeColor: Theme.pillEdge
        }

        PhaseContent {
            id: recording
            active: root.kind === root.kindRecording
            leading: 7
            Badge {
                symbol: "mic.fill"
                color: root.modeColor
                shown: root.shown
                pulsing: recording.active
                anchors.verticalCenter: parent.verticalCenter
            }
            LevelBars {
                levels: root.overlay.levels
                shown: root.shown
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        PhaseContent {
            id: working
            active: root.kind === root.kindWorking
            Spinner {
                running: working.active && root.shown
                anchors.verticalCenter: parent.verticalCenter
            }
            PhaseText {
                text: root.kind === root.kindWorking ? root.overlay.phaseText : ""
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        PhaseContent {
            id: polishing
            active: root.kind === root.kindPolishing
            leading: 7
            trailing: 12
            Badge {
                symbol: "wand.and.stars"
                color: root.modeColor
                shown: root.shown
                pulsing: polishing.active
                anchors.verticalCenter: parent.verticalCenter
            }
            PhaseText {
                text: root.kind === root.kindPolishing ? root.overlay.phaseText : ""
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        PhaseContent {
            id: message
            active: root.kind === root.kindMessage
            Symbol {
                name: "exclamationmark.triangle.fill"
                size: 12
                color: Theme.yellow
                anchors.verticalCenter: parent.verticalCenter
            }
            MessageText {
                text: root.kind === root.kindMessage ? root.overlay.phaseText : ""
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
