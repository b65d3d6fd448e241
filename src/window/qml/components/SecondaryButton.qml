import QtQuick
import QtQuick.Layouts
import Voxlin.Ui

// A quieter action: text on a white outlined capsule; red text when destructive.
Item {
    id: button
    property string text
    property bool fullWidth: false
    property bool destructive: false
    // What assistive technology says; the text unless the text alone is ambiguous.
    property string accessibleName: text
    readonly property bool pressed: mouse.pressed
    readonly property bool hovering: mouse.containsMouse
    signal clicked()

    Layout.fillWidth: fullWidth
    implicitWidth: label.implicitWidth + 26
    implicitHeight: label.implicitHeight + 12
    opacity: enabled ? 1 : 0.45
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: if (enabled) clicked()
    Keys.onSpacePressed: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    scale: pressed ? 0.97 : 1
    Behavior on scale { SpringMotion { response: 0.15; dampingFraction: 0.85 } }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.surface
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: button.pressed ? Theme.line : button.hovering ? Theme.hoverWash : "transparent"
    }
    Text {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, button.width - 26)
        text: button.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontBody // 12.5: pixel sizes are whole
        font.weight: Font.Medium
        color: button.destructive ? Theme.red : Theme.primary
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.width: 1
        border.color: Theme.outline
    }
    FocusRing { cornerRadius: height / 2 }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
