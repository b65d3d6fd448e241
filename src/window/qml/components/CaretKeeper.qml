import QtQuick
import Voxlin.Ui

// The caret of our text fields, in the accent colour so that it shows on any field
// background. Use as a field's cursorDelegate. It blinks at the desktop's rate while its field
// shows a caret in a shown window, lit again at every move, and stays lit where the desktop
// turns blinking off; hidden, it runs nothing.
Rectangle {
    id: caret
    // The field this caret belongs to, for its visibility.
    property Item field: parent

    width: 1.5
    color: Theme.accent
    visible: field !== null && field.cursorVisible

    readonly property int halfPeriod: Qt.styleHints.cursorFlashTime / 2
    OnScreen { id: onScreen; item: caret }
    readonly property bool blinking: onScreen.shown && halfPeriod > 0
    onBlinkingChanged: relight()
    Connections {
        target: caret.field
        function onCursorPositionChanged() { caret.relight() }
    }
    function relight() {
        blink.stop()
        opacity = 1
        if (blinking)
            blink.start()
    }
    SequentialAnimation {
        id: blink
        loops: Animation.Infinite
        PauseAnimation { duration: caret.halfPeriod }
        PropertyAction { target: caret; property: "opacity"; value: 0 }
        PauseAnimation { duration: caret.halfPeriod }
        PropertyAction { target: caret; property: "opacity"; value: 1 }
    }
}
