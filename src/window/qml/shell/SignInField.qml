import QtQuick
import QtQuick.Controls
import Voxlin.Ui

// A plain text field of the sign-in view: a label above a white box, no focus ring.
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
        // What a field that hides its text is named by (see PasswordFieldAccessible).
        readonly property string accessibleName: entry.label
        leftPadding: Theme.spacingXL
        rightPadding: Theme.spacingXL
        onAccepted: entry.accepted()
    }
}
