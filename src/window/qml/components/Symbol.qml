import QtQuick
import "Symbols.js" as Symbols

// A system symbol drawn as a Material Icons glyph at `size` points.
Text {
    id: symbol
    property string name
    property real size: 13
    property int weight: Font.Normal

    text: Symbols.glyph(name)
    color: Theme.primary
    font.family: Theme.iconFamily
    font.pixelSize: size
    // The icon font has one weight; heavier symbols are emboldened by the font engine.
    font.weight: weight
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering

    onNameChanged: if (name !== "" && text === "")
        console.warn("Symbol: no glyph for", name)
}
