import QtQuick
import QtQuick.Templates as T
import Voxlin.Ui

// A short note above its item: footnote text on the surface, under a hairline.
T.ToolTip {
    id: control

    x: parent ? (parent.width - implicitWidth) / 2 : 0
    y: -implicitHeight - 3

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    margins: Theme.spacingS
    horizontalPadding: Theme.spacingM
    verticalPadding: Theme.spacingXS
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontFootnote

    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent
                 | T.Popup.CloseOnReleaseOutsideParent

    contentItem: Text {
        text: control.text
        font: control.font
        wrapMode: Text.Wrap
        color: Theme.primary
    }

    background: Rectangle {
        radius: Theme.radiusSmall
        color: Theme.surface
        border.color: Theme.outline
    }
}
