import QtQuick
import QtQuick.Controls
import Voxlin.Ui

// A modal card centred over the window: sheets and confirmations. Esc closes it, and the
// keyboard goes back to the control that had it when the sheet opened.
Popup {
    id: sheet
    property Item returnFocus: null

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape

    background: Rectangle {
        radius: Theme.radiusCard
        color: Theme.surface
        border.color: Theme.line
    }

    onAboutToShow: returnFocus = parent && parent.Window.window ? parent.Window.window.activeFocusItem : null
    onClosed: {
        if (returnFocus)
            returnFocus.forceActiveFocus(Qt.OtherFocusReason)
        returnFocus = null
    }
}
