import QtQuick
import Voxlin.Ui

// A key drawn as a small raised cap, with an optional name beside the key's sign.
Item {
    id: cap
    property string symbol
    property string label

    implicitWidth: Math.max(24, row.implicitWidth + 14)
    implicitHeight: Math.max(22, row.implicitHeight)

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 1.5
        anchors.bottomMargin: -1.5
        radius: Theme.radiusSmall
        color: Theme.keyDepth
    }
    Rectangle {
        anchors.fill: parent
        radius: Theme.radiusSmall
        color: Theme.surface
        border.width: 1
        border.color: Theme.shade
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: Theme.spacingXS
        opacity: 0.75
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: cap.symbol
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontFootnote
            font.weight: Font.DemiBold
            color: Theme.primary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: cap.label !== ""
            text: cap.label
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontFootnote // 11.5: pixel sizes are whole
            font.weight: Font.Medium
            color: Theme.primary
        }
    }
}
