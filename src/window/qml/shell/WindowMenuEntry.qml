import QtQuick
import QtQuick.Controls
import Voxlin.Ui

// One entry of the window's menu: its title and key, a tick when it is on, or a separator
// line. Choosing it triggers the model's entry, which may refuse.
MenuItem {
    id: entry
    required property MenuItemModel modelData

    text: modelData.title
    enabled: !modelData.separator && modelData.enabled
    visible: modelData.visible
    height: !modelData.visible ? 0 : modelData.separator ? 9 : implicitHeight
    implicitHeight: 26
    Accessible.name: modelData.title
    onTriggered: modelData.trigger()

    background: Rectangle {
        radius: 5
        color: entry.highlighted && !entry.modelData.separator ? Theme.accent : "transparent"
        Rectangle {
            visible: entry.modelData.separator
            anchors.verticalCenter: parent.verticalCenter
            x: Theme.spacingS
            width: parent.width - 2 * x
            height: 1
            color: Theme.line
        }
    }
    contentItem: Item {
        visible: !entry.modelData.separator
        implicitWidth: title.implicitWidth + key.implicitWidth + 48
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            text: entry.modelData.checked ? "✓" : ""
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            color: title.color
        }
        Text {
            id: title
            x: 18
            anchors.verticalCenter: parent.verticalCenter
            text: entry.modelData.title
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            color: entry.highlighted ? Theme.inverse : entry.enabled ? Theme.primary
                                                                     : Theme.tertiary
        }
        Text {
            id: key
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: entry.modelData.shortcut
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            color: entry.highlighted ? Theme.inverseSecondary : Theme.secondary
        }
    }
}
