import QtQuick

// Whether an item is drawn now: visible, in a window that is neither hidden nor minimised.
// Timers and endless animations run only while it holds, so a closed window costs nothing.
QtObject {
    required property Item item
    readonly property bool shown: item !== null && item.visible
                                  && item.Window.visibility !== Window.Hidden
                                  && item.Window.visibility !== Window.Minimized
}
