import QtQuick
import QtQuick.Layouts
import Voxlin.Ui

// What a setting does, shown as what was said or typed and what comes out.
Item {
    id: box
    property string said
    property string result
    property string saidLabel: "You say"
    property string resultLabel
    property color tint: Theme.purple

    Layout.fillWidth: true
    implicitHeight: well.implicitHeight + 2 + 14

    component LineLabel: RowLayout {
        property string symbol
        property string text
        property color color
        spacing: Theme.spacingXS
        Symbol { name: parent.symbol; size: 10.5; color: parent.color }
        Text {
            text: parent.text
            color: parent.color
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontCaption // 10.5: pixel sizes are whole
            font.weight: Font.DemiBold
        }
    }

    Rectangle {
        id: well
        x: 14
        y: 2
        width: box.width - 28
        implicitHeight: lines.implicitHeight + 28
        height: implicitHeight
        radius: 10
        color: Theme.well

        ColumnLayout {
            id: lines
            x: 14
            y: 14
            width: well.width - 28
            spacing: Theme.spacingL

            ColumnLayout {
                spacing: Theme.spacingXS
                Layout.fillWidth: true
                LineLabel {
                    symbol: box.saidLabel === "You say" ? "waveform" : "keyboard"
                    text: box.saidLabel
                    color: Theme.secondary
                }
                CrossFadeText {
                    objectName: "said"
                    Layout.fillWidth: true
                    text: "\u201c" + box.said + "\u201d"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody
                    font.italic: true
                    color: Theme.secondary
                }
            }
            ColumnLayout {
                spacing: Theme.spacingXS
                Layout.fillWidth: true
                LineLabel {
                    objectName: "resultLabel"
                    symbol: "text.cursor"
                    text: box.resultLabel
                    color: box.tint
                }
                CrossFadeText {
                    objectName: "result"
                    Layout.fillWidth: true
                    text: box.result
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody
                    color: Theme.primary
                }
            }
        }
    }
}
