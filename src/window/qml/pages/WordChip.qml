import QtQuick
import QtQuick.Controls
import Voxlin.Ui

// One vocabulary entry as a capsule with a remove button. A chip for a word just added pops
// in after `delay` seconds.
Item {
    id: chip
    property string text
    property bool pops: false
    property real delay: 0
    property bool leaving: false
    signal remove()
    // The leaving animation has ended.
    signal gone()

    implicitWidth: row.implicitWidth + 11 + 5
    implicitHeight: row.implicitHeight + 10

    component Pop: SpringMotion { response: 0.35; dampingFraction: 0.72 }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, chipHover.hovered ? 0.14 : 0.09)
    }
    Row {
        id: row
        x: 11
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            font.weight: Font.Medium
            color: Theme.accentInk
        }
        Item {
            objectName: "removeButton"
            width: 15
            height: 15
            anchors.verticalCenter: parent.verticalCenter
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: "Remove " + chip.text
            Accessible.onPressAction: chip.remove()
            Keys.onSpacePressed: chip.remove()
            Keys.onReturnPressed: chip.remove()
            Keys.onEnterPressed: chip.remove()
            Keys.onDeletePressed: chip.remove()
            Keys.onBackPressed: chip.remove()
            FocusRing { cornerRadius: width / 2 }
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: removeMouse.containsMouse
                       ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.18) : "transparent"
            }
            Symbol {
                anchors.centerIn: parent
                name: "xmark"
                size: 8.5
                weight: Font.Bold
                color: Theme.accentInk
            }
            MouseArea {
                id: removeMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: chip.remove()
            }
            ToolTip.visible: removeMouse.containsMouse
            ToolTip.delay: 600
            ToolTip.text: "Remove"
        }
    }
    HoverHandler { id: chipHover }

    SequentialAnimation {
        id: popIn
        PauseAnimation { duration: Math.round(chip.delay * 1000) }
        ParallelAnimation {
            Pop { target: chip; property: "opacity"; to: 1 }
            Pop { target: chip; property: "scale"; to: 1 }
        }
    }
    SequentialAnimation {
        id: popOut
        ParallelAnimation {
            Pop { target: chip; property: "opacity"; to: 0 }
            Pop { target: chip; property: "scale"; to: 0.5 }
        }
        ScriptAction { script: chip.gone() }
    }
    onLeavingChanged: if (leaving) {
        popIn.stop()
        popOut.start()
    }
    enabled: !leaving

    Component.onCompleted: if (pops) {
        opacity = 0
        scale = 0.5
        popIn.start()
    }
}
