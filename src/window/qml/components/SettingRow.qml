import QtQuick
import QtQuick.Layouts
import Voxlin.Ui

// A settings row: icon tile, title and optional subtitle, then the trailing control.
Item {
    id: row
    property string icon
    property color color: Theme.grey
    property string title
    property string subtitle
    default property alias trailing: trailingSlot.data

    Layout.fillWidth: true
    implicitWidth: layout.implicitWidth + 28
    implicitHeight: layout.implicitHeight + 22

    RowLayout {
        id: layout
        x: 14
        width: row.width - 28
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.spacingXL

        IconTile { symbol: row.icon; color: row.color; size: 26 }
        ColumnLayout {
            spacing: Theme.spacingXXS
            Layout.fillWidth: true
            Layout.preferredWidth: Math.max(title.implicitWidth, 60)
            // With the row's spacing this keeps at least 16 points before the trailing view.
            Layout.rightMargin: Theme.spacingXS
            Text {
                id: title
                text: row.title
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                font.weight: Font.Medium
                color: Theme.primary
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            CrossFadeText {
                text: row.subtitle
                visible: row.subtitle !== ""
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontFootnote // 11.5: pixel sizes are whole
                color: Theme.secondary
                Layout.fillWidth: true
            }
        }
        Row {
            id: trailingSlot
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
