import QtQuick
import QtQuick.Layouts
import Voxlin.Ui

// The main action: white text on the brand capsule; grey and flat when disabled.
Item {
    id: button
    property string text
    property bool fullWidth: false
    readonly property bool pressed: mouse.pressed
    signal clicked()

    Layout.fillWidth: fullWidth
    implicitWidth: label.implicitWidth + 32
    implicitHeight: label.implicitHeight + 14
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (enabled) clicked()
    Keys.onSpacePressed: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    scale: pressed ? 0.97 : 1
    Behavior on scale { SpringMotion { response: 0.15; dampingFraction: 0.85 } }

    component Fade: NumberAnimation { duration: 150; easing.type: Easing.OutQuad }

    SoftShadow {
        cornerRadius: height / 2
        color: Theme.violet
        strength: 0.25
        blur: 6
        offsetY: 2
        opacity: button.enabled ? 1 : 0
        Behavior on opacity { Fade {} }
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.disabledFill
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        gradient: Theme.brandHorizontal
        opacity: button.enabled ? 1 : 0
        Behavior on opacity { Fade {} }
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: button.pressed ? Theme.shade : "transparent"
    }
    Text {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, button.width - 32)
        text: button.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontBody
        font.weight: Font.DemiBold
        color: button.enabled ? Theme.inverse : Theme.secondary
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }
    FocusRing { cornerRadius: height / 2 }
    MouseArea {
        id: mouse
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
