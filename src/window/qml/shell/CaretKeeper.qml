import QtQuick
import Voxlin.Ui

// The caret of our text fields, in the accent colour so that it shows on any field
// background; it blinks while the field shows a caret. Use as a field's cursorDelegate.
Rectangle {
    id: caret
    // The field this caret belongs to, for its visibility.
    property Item field: parent

    width: 1.5
    color: Theme.accent
    visible: field && field.cursorVisible

    OnScreen { id: onScreen; item: caret }
    SequentialAnimation on opacity {
        running: onScreen.shown
        loops: Animation.Infinite
        PropertyAction { value: 1 }
        PauseAnimation { duration: 530 }
        PropertyAction { value: 0 }
        PauseAnimation { duration: 530 }
    }
}
