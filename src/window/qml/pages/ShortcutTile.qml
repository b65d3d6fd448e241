import QtQuick
import QtQuick.Layouts
import Voxlin.Ui

// A gesture on the home page: its keys, a title and a sentence. Rises and takes a border of
// its tint while the pointer is over it.
Item {
    id: tile
    property var keys: []
    property string title
    property string text
    property color tint: Theme.accent
    readonly property bool hovered: hover.hovered

    implicitWidth: column.implicitWidth + 28
    implicitHeight: column.implicitHeight + 28

    component Lift: SpringMotion { response: 0.2; dampingFraction: 0.85 }
    transform: Translate {
        y: tile.hovered ? -2 : 0
        Behavior on y { Lift {} }
    }

    CardBackground { anchors.fill: parent; radius: Theme.radiusCard }
    Rectangle {
        anchors.fill: parent
        radius: Theme.radiusCard
        color: "transparent"
        border.width: 1.5
        border.color: Qt.rgba(tile.tint.r, tile.tint.g, tile.tint.b, 0.45)
        opacity: tile.hovered ? 1 : 0
        Behavior on opacity { Lift {} }
    }
    ColumnLayout {
        id: column
        x: 14
        y: 14
        width: tile.width - 28
        spacing: Theme.spacingM
        Row {
            spacing: Theme.spacingXS
            Repeater {
                model: tile.keys
                Row {
                    required property int index
                    required property string modelData
                    spacing: Theme.spacingXS
                    Text {
                        visible: index > 0
                        anchors.verticalCenter: parent.verticalCenter
                        text: "+"
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontCaption
                        font.weight: Font.DemiBold
                        color: Theme.secondary
                    }
                    Keycap { symbol: modelData }
                }
            }
        }
        Text {
            text: tile.title
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            font.weight: Font.DemiBold
            color: Theme.primary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Text {
            text: tile.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontFootnote
            color: Theme.secondary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
    HoverHandler { id: hover }
}
