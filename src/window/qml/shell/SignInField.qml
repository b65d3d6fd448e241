import QtQuick
import QtQuick.Controls
import Voxlin.Ui

// A plain text field of the sign-in view: a label above a white box, no focus ring, the
// caret in the accent colour.
Column {
    id: entry
    property string label
    property alias text: input.text
    property alias placeholder: input.placeholderText
    property alias echoMode: input.echoMode
    property alias field: input
    property bool busy: false
    signal accepted()

    spacing: Theme.spacingS

    Text {
        text: entry.label
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontBody
        font.weight: Font.Medium
        color: Theme.primary
    }
    TextField {
        id: input
        width: entry.width
        height: 36
        enabled: !entry.busy
        Accessible.name: entry.label
        leftPadding: Theme.spacingXL
        rightPadding: Theme.spacingXL
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontBody
        color: Theme.primary
        placeholderTextColor: Theme.tertiary
        selectionColor: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.3)
        selectedTextColor: Theme.primary
        cursorDelegate: CaretKeeper {
            field: input
        }
        background: Rectangle {
            radius: Theme.radiusMedium
            color: Theme.surface
            border.width: 1
            border.color: Theme.outline
        }
        onAccepted: entry.accepted()
    }
}
