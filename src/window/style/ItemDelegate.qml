import QtQuick
import QtQuick.Templates as T
import Voxlin.Ui

// A row of a list or a menu: primary text, the hover wash under the pointer and the keyboard's
// highlight, the accent's tint while pressed.
T.ItemDelegate {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)

    verticalPadding: Theme.spacingS
    horizontalPadding: Theme.spacingL
    spacing: Theme.spacingM
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontBody

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.enabled ? Theme.primary : Theme.tertiary
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        implicitWidth: 100
        implicitHeight: 24
        radius: Theme.radiusSmall
        color: control.down ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.18)
             : control.highlighted || control.hovered ? Theme.hoverWash
             : "transparent"
    }
}
