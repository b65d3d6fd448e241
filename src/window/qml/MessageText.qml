import QtQuick

// A message: one line at its natural width up to 260, otherwise two wrapped lines in 260.
Text {
    id: message
    readonly property real maxWidth: 260

    width: Math.min(Math.ceil(oneLine.advanceWidth), maxWidth)
    color: "white"
    font.pixelSize: 12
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
