import QtQuick
import Voxlin.Ui

// A message: one line at its natural width up to 260, otherwise at most two lines wrapped in
// 260 and cut after the second.
Text {
    id: message
    readonly property real maxWidth: 260

    width: Math.min(Math.ceil(oneLine.advanceWidth), maxWidth)
    color: Theme.inverse
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontFootnote
    font.weight: Font.Medium
    wrapMode: Text.Wrap
    maximumLineCount: 2
    elide: Text.ElideRight
    horizontalAlignment: Text.AlignLeft

    TextMetrics {
        id: oneLine
        font: message.font
        text: message.text
    }
}
