import QtQuick
import QtQuick.Layouts
import Voxlin.Ui

// Stands in for an empty list.
Item {
    id: row
    property string text
    Layout.fillWidth: true
    implicitHeight: content.implicitHeight + 24

    RowLayout {
        id: content
        x: 14
        y: 12
        width: row.width - 28
        spacing: Theme.spacingM
        Symbol { name: "checkmark.circle.fill"; size: 12.5; color: Theme.green }
        Text {
            text: row.text
            color: Theme.secondary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody // 12.5: pixel sizes are whole
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
