import QtQuick
import Voxlin.Ui

// One section in the sidebar: its icon and title over a highlight; the whole rounded
// rectangle is clickable.
Item {
    id: button
    property string title
    property string icon
    property bool selected: false
    property bool animated: true
    signal clicked()

    implicitWidth: row.implicitWidth + 20
    implicitHeight: 32

    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: button.clicked()
    Keys.onSpacePressed: button.clicked()
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    SidebarHighlight {
        anchors.fill: parent
        selected: button.selected
        hovering: mouse.containsMouse
        animated: button.animated
    }

    Row {
        id: row
        anchors.left: parent.left
        anchors.leftMargin: Theme.spacingL
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.spacingL

        Symbol {
            width: 20
            anchors.verticalCenter: parent.verticalCenter
            name: button.icon
            size: 13
            weight: Font.DemiBold
            color: button.selected ? Theme.accent : Theme.secondary
        }
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, button.width - 20 - 30)
            text: button.title
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            font.weight: button.selected ? Font.DemiBold : Font.Medium
            color: button.selected ? Theme.accentInk : Theme.primary
            opacity: button.selected ? 1 : 0.85
        }
    }

    FocusRing { cornerRadius: Theme.radiusLarge }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
