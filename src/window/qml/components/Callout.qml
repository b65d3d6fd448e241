import QtQuick
import QtQuick.Layouts
import Voxlin.Ui

// A tinted notice: symbol, title and optional message, then an optional trailing control.
Item {
    id: callout
    property string icon
    property color color: Theme.accent
    property string title
    property string message
    default property alias trailing: trailingSlot.data

    Layout.fillWidth: true
    implicitWidth: layout.implicitWidth + 28
    implicitHeight: layout.implicitHeight + 28

    Rectangle {
        anchors.fill: parent
        radius: Theme.radiusCard
        color: Qt.rgba(callout.color.r, callout.color.g, callout.color.b, 0.08)
        border.width: 1
        border.color: Qt.rgba(callout.color.r, callout.color.g, callout.color.b, 0.22)
    }
    RowLayout {
        id: layout
        x: 14
        width: callout.width - 28
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.spacingXL

        Symbol {
            name: callout.icon
            size: 15
            weight: Font.DemiBold
            color: callout.color
            Layout.preferredWidth: 22
        }
        ColumnLayout {
            spacing: Theme.spacingXXS
            Layout.fillWidth: true
            Layout.preferredWidth: Math.max(title.implicitWidth, 60)
            Text {
                id: title
                text: callout.title
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                font.weight: Font.DemiBold
                color: Theme.primary
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Text {
                visible: callout.message !== ""
                text: callout.message
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontFootnote
                color: Theme.secondary
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        Row {
            id: trailingSlot
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
