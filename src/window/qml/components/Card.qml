import QtQuick
import QtQuick.Layouts
import Voxlin.Ui

// Content in a leading-aligned column on a card, filling the available width.
Item {
    id: card
    property real padding: Theme.spacingXXL
    default property alias content: column.data

    Layout.fillWidth: true
    implicitWidth: column.implicitWidth + 2 * padding
    implicitHeight: column.implicitHeight + 2 * padding

    CardBackground { anchors.fill: parent; radius: Theme.radiusCard }
    ColumnLayout {
        id: column
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        spacing: 0
    }
}
