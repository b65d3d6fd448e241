import QtQuick
import Voxlin.Ui

// The pill as the home page shows it: listening (a pulsing microphone mark and nine moving
// level bars) or working (a spinner and a text). The bars move only while listening.
Item {
    id: pill
    // "listening" or "working"
    property string phase: "listening"
    property string text
    property bool promptMode: false

    readonly property bool listening: phase === "listening"
    // Its clocks and halo run only while it can be seen: not faded out, its page and window shown.
    readonly property bool moving: onScreen.shown && opacity > 0
    readonly property color phaseColor: promptMode ? Theme.blue : Theme.red

    implicitWidth: content.width + 20
    implicitHeight: content.height + 14

    component Pop: SpringMotion { response: 0.38; dampingFraction: 0.72 }
    OnScreen { id: onScreen; item: pill }

    SoftShadow { cornerRadius: height / 2; strength: 0.3; blur: 6; offsetY: 2 }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.pill
        border.width: 0.5
        border.color: Theme.pillEdge
    }

    // Sized to the phase's group; the group leaving fades and shrinks while the new one grows.
    Item {
        id: content
        anchors.centerIn: parent
        width: pill.listening ? listeningGroup.implicitWidth : workingGroup.implicitWidth
        height: pill.listening ? listeningGroup.implicitHeight : workingGroup.implicitHeight
        Behavior on width { Pop {} }
        Behavior on height { Pop {} }

        Row {
            id: listeningGroup
            anchors.centerIn: parent
            spacing: Theme.spacingM
            opacity: pill.listening ? 1 : 0
            scale: pill.listening ? 1 : 0.6
            visible: opacity > 0
            Behavior on opacity { Pop {} }
            Behavior on scale { Pop {} }

            Item {
                id: mark
                width: 22
                height: 22
                anchors.verticalCenter: parent.verticalCenter
                Rectangle {
                    id: halo
                    anchors.fill: parent
                    radius: width / 2
                    color: Qt.rgba(pill.phaseColor.r, pill.phaseColor.g, pill.phaseColor.b, 0.35)
                    scale: 0.85
                    Behavior on color { ColorAnimation { duration: 300; easing.type: Easing.InOutQuad } }
                    SequentialAnimation on scale {
                        running: pill.listening && pill.moving
                        loops: Animation.Infinite
                        NumberAnimation { to: 1.25; duration: 700; easing.type: Easing.InOutQuad }
                        NumberAnimation { to: 0.85; duration: 700; easing.type: Easing.InOutQuad }
                    }
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    radius: 9
                    color: pill.phaseColor
                    Behavior on color { ColorAnimation { duration: 300; easing.type: Easing.InOutQuad } }
                    Symbol {
                        anchors.centerIn: parent
                        name: "mic.fill"
                        size: 11
                        weight: Font.DemiBold
                        color: Theme.inverse
                    }
                }
            }
            Row {
                id: bars
                height: 20
                spacing: 2.5
                anchors.verticalCenter: parent.verticalCenter
                Repeater {
                    model: 9
                    Rectangle {
                        required property int index
                        anchors.verticalCenter: parent.verticalCenter
                        width: 3
                        height: 16 * pill.level(index, levelClock.frameTime) + 4
                        radius: 1.5
                        color: Theme.inverse
                    }
                }
            }
        }

        Row {
            id: workingGroup
            anchors.centerIn: parent
            spacing: Theme.spacingM
            opacity: pill.listening ? 0 : 1
            scale: pill.listening ? 0.6 : 1
            visible: opacity > 0
            Behavior on opacity { Pop {} }
            Behavior on scale { Pop {} }

            Spinner {
                anchors.verticalCenter: parent.verticalCenter
                running: !pill.listening && pill.moving
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: pill.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontFootnote
                font.weight: Font.Medium
                color: Theme.inverse
            }
        }
    }

    // The bars' clock follows the animation timeline; frameTime steps 24 times a second, so
    // the bars are redrawn at most that often, and only while listening.
    QtObject {
        id: levelClock
        // Seconds since 1 January 2001 when the clock started.
        readonly property real epoch: Date.now() / 1000 - 978307200
        property real elapsed: 0
        readonly property real frameTime: epoch + Math.floor(elapsed * 24) / 24
    }
    NumberAnimation {
        target: levelClock
        property: "elapsed"
        from: 0
        to: 3600
        duration: 3600 * 1000
        loops: Animation.Infinite
        running: pill.listening && pill.moving
    }

    // The height of bar i at time t, from 0.12 to 1.
    function level(i, t) {
        const s1 = (Math.sin(4.3 * t) + 1) / 2
        const s2 = (Math.sin(9 * t + 1.3 * i) + 1) / 2
        const s3 = (Math.sin(2.1 * t + 0.45 * i) + 1) / 2
        return (0.4 + 0.6 * s1) * (0.88 * s2 * (0.35 + 0.65 * s3)) + 0.12
    }
}
