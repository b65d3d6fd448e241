import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Voxlin.Ui

// A white box with an outline; primary ink, the accent for the selection and the caret.
T.TextField {
    id: control

    implicitWidth: implicitBackgroundWidth + leftInset + rightInset
                   || Math.max(contentWidth, placeholder.implicitWidth) + leftPadding + rightPadding
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding,
                             placeholder.implicitHeight + topPadding + bottomPadding)

    padding: Theme.spacingS
    leftPadding: Theme.spacingM
    rightPadding: Theme.spacingM

    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontBody
    color: Theme.primary
    selectionColor: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.25)
    selectedTextColor: Theme.primary
    placeholderTextColor: Theme.tertiary
    verticalAlignment: TextInput.AlignVCenter

    cursorDelegate: CaretKeeper {}

    PlaceholderText {
        id: placeholder
        x: control.leftPadding
        y: control.topPadding
        width: control.width - (control.leftPadding + control.rightPadding)
        height: control.height - (control.topPadding + control.bottomPadding)

        text: control.placeholderText
        font: control.font
        color: control.placeholderTextColor
        verticalAlignment: control.verticalAlignment
        visible: !control.length && !control.preeditText
                 && (!control.activeFocus || control.horizontalAlignment !== Qt.AlignHCenter)
        elide: Text.ElideRight
        renderType: control.renderType
    }

    background: Rectangle {
        implicitWidth: 160
        implicitHeight: 28
        radius: Theme.radiusMedium
        color: Theme.surface
        border.width: 1
        border.color: Theme.outline
    }
}
