import QtQuick
import QtQuick.Templates as T
import Voxlin.Ui

// A card on the theme's surface; a modal one dims the window behind it.
T.Popup {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    padding: Theme.spacingS

    background: Rectangle {
        radius: Theme.radiusMedium
        color: Theme.surface
        border.color: Theme.line
    }

    T.Overlay.modal: Rectangle {
        color: Theme.faint
    }
    T.Overlay.modeless: Rectangle {
        color: Theme.faint
    }
}
