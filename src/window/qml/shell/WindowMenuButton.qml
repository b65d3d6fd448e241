import QtQuick
import QtQuick.Controls
import Voxlin.Ui

// The window's menu behind a round button: the application's commands with their keys, and
// the tray's while no tray shows them. Drawn from the theme, whatever the desktop's palette.
Item {
    id: button
    property WindowMenu menu: null

    implicitWidth: 28
    implicitHeight: 28
    activeFocusOnTab: true
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: "Menu"
    Accessible.onPressAction: open()
    Keys.onSpacePressed: open()
    Keys.onReturnPressed: open()
    Keys.onEnterPressed: open()

    function open() {
        if (menu)
            popup.popup(button, 0, button.height + Theme.spacingXXS)
    }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: mouse.pressed ? Theme.line : mouse.containsMouse || popup.visible ? Theme.hoverWash
                                                                                 : "transparent"
    }
    Symbol {
        anchors.centerIn: parent
        name: "ellipsis"
        size: 16
        color: Theme.secondary
    }
    FocusRing { cornerRadius: button.width / 2 }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.open()
    }

    Menu {
        id: popup
        objectName: "windowMenu"
        padding: Theme.spacingXXS
        background: Rectangle {
            implicitWidth: 240
            radius: 8
            color: Theme.surface
            border.color: Theme.line
        }

        Instantiator {
            model: button.menu ? button.menu.items : []
            delegate: WindowMenuEntry {}
            onObjectAdded: (index, object) => popup.insertItem(index, object)
            onObjectRemoved: (index, object) => popup.removeItem(object)
        }
    }
}
