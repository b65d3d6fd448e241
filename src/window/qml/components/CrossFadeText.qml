import QtQuick

// Wrapping text that cross-fades from the old text to the new one when its text changes.
Item {
    id: fade
    property string text
    property font font
    property color color

    implicitWidth: current.implicitWidth
    implicitHeight: current.implicitHeight

    Text {
        id: previous
        width: fade.width
        font: fade.font
        color: fade.color
        wrapMode: Text.Wrap
        opacity: 0
    }
    Text {
        id: current
        width: fade.width
        text: fade.text
        font: fade.font
        color: fade.color
        wrapMode: Text.Wrap
    }

    property string shown
    property bool ready: false
    Component.onCompleted: { shown = text; ready = true }
    onTextChanged: {
        if (!ready) {
            return
        }
        previous.text = shown
        shown = text
        swap.restart()
    }
    ParallelAnimation {
        id: swap
        NumberAnimation { target: previous; property: "opacity"; from: 1; to: 0; duration: 250; easing.type: Easing.InOutQuad }
        NumberAnimation { target: current; property: "opacity"; from: 0; to: 1; duration: 250; easing.type: Easing.InOutQuad }
    }
}
