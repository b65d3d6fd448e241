import QtQuick
import QtQuick.Layouts
import Voxlin.Ui

// One listed application: its icon and name, or its id when it is not installed.
Item {
    id: row
    // A row of ExceptionsPageModel.apps: id, name, installed, iconSource.
    property var app
    signal remove()

    Layout.fillWidth: true
    implicitHeight: content.implicitHeight + 18

    RowLayout {
        id: content
        x: 14
        y: 9
        width: row.width - 28
        spacing: Theme.spacingXL

        Item {
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28
            Image {
                id: icon
                anchors.fill: parent
                visible: row.app.installed && status === Image.Ready
                source: row.app.installed ? row.app.iconSource : ""
                sourceSize: Qt.size(56, 56)
                fillMode: Image.PreserveAspectFit
                asynchronous: false
                smooth: true
            }
            IconTile {
                anchors.centerIn: parent
                visible: !icon.visible
                symbol: "app.dashed"
                color: Theme.grey
                size: 26
            }
        }
        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true
            Text {
                text: row.app.name
                color: Theme.primary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                font.weight: Font.Medium
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                visible: !row.app.installed
                text: "Not installed"
                color: Theme.secondary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontFootnote // 11.5: pixel sizes are whole
            }
        }
        SecondaryButton {
            objectName: "remove-" + row.app.id
            text: "Remove"
            accessibleName: "Remove " + row.app.name
            onClicked: row.remove()
        }
    }
}
