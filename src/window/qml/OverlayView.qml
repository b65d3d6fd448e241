import QtQuick

// The pill: a dark capsule with the recording badge and level bars, a spinner and a text
// while working, or a warning and a message. Draws only from `overlay`.
Item {
    id: root
    width: 420
    height: 96

    required property var overlay

    // OverlayModel.PhaseKind
    readonly property int kindRecording: 0
    readonly property int kindWorking: 1
    readonly property int kindPolishing: 2
    readonly property int kindMessage: 3

    readonly property int kind: overlay.phaseKind
    readonly property bool shown: overlay.visible
    property color modeColor: overlay.promptMode ? "#0a84ff" : "#ff3b30"
    readonly property rect capsuleRect: Qt.rect(capsule.x, capsule.y, capsule.width, capsule.height)

    Behavior on modeColor { ColorAnimation { duration: 300; easing.type: Easing.InOutQuad } }

    Rectangle {
        id: shadow
        x: capsule.x
        y: capsule.y + 2
        width: capsule.width
        height: capsule.height
        radius: height / 2
        color: "black"
        opacity: 0.3 * capsule.opacity
        scale: capsule.scale
        transformOrigin: capsule.transformOrigin
    }

    Rectangle {
        id: capsule
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: root.overlay.placeBelow ? parent.top : undefined
        anchors.bottom: root.overlay.placeBelow ? undefined : parent.bottom
        anchors.topMargin: 16
        anchors.bottomMargin: 16
        width: content.implicitWidth + leftPadding + 10 + (root.kind === root.kindPolishing ? 2 : 0)
        height: content.implicitHeight + 14
        radius: height / 2
        color: Qt.rgba(0, 0, 0, 0.82)
        border.width: 0.5
        border.color: Qt.rgba(1, 1, 1, 0.15)
        transformOrigin: root.overlay.placeBelow ? Item.Top : Item.Bottom
        opacity: root.shown ? 1 : 0
        scale: root.shown ? 1 : 0.4

        readonly property real leftPadding:
            root.kind === root.kindRecording || root.kind === root.kindPolishing ? 7 : 10

        Behavior on opacity { NumberAnimation { duration: 160; easing.type: Easing.InQuad } }
        Behavior on scale { NumberAnimation { duration: 160; easing.type: Easing.OutBack } }

        Row {
            id: content
            x: capsule.leftPadding
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            Badge {
                visible: root.kind === root.kindRecording || root.kind === root.kindPolishing
                color: root.modeColor
                wand: root.kind === root.kindPolishing
                anchors.verticalCenter: parent.verticalCenter
            }

            Row {
                id: bars
                visible: root.kind === root.kindRecording
                height: 20
                spacing: 2.5
                anchors.verticalCenter: parent.verticalCenter
                Repeater {
                    model: 9
                    Rectangle {
                        required property int index
                        width: 3
                        height: 4 + 16 * Math.max(0, Math.min(1, root.overlay.levels[index] || 0))
                        radius: 1.5
                        color: "white"
                        anchors.verticalCenter: parent.verticalCenter
                        Behavior on height { NumberAnimation { duration: 80; easing.type: Easing.OutQuad } }
                    }
                }
            }

            Spinner {
                visible: root.kind === root.kindWorking
                running: visible && root.shown
                anchors.verticalCenter: parent.verticalCenter
            }

            WarningSign {
                visible: root.kind === root.kindMessage
                anchors.verticalCenter: parent.verticalCenter
            }

            Text {
                visible: root.kind === root.kindWorking || root.kind === root.kindPolishing
                text: visible ? root.overlay.phaseText : ""
                color: "white"
                font.pixelSize: 12
                font.weight: Font.Medium
                anchors.verticalCenter: parent.verticalCenter
            }

            MessageText {
                visible: root.kind === root.kindMessage
                text: visible ? root.overlay.phaseText : ""
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
