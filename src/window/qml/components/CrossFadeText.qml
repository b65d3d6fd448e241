import QtQuick
import Voxlin.Motion

// Wrapping text that cross-fades from the old text to the new one when its text changes.
// With `tabularDigits` it is one line whose digits each take the width of the widest digit,
// so that a changing number keeps its width instead of jiggling.
Item {
    id: fade
    property string text
    property font font
    property color color
    property bool tabularDigits: false
    // With a response (seconds) the change moves as a spring of that response and a damping
    // fraction of 0.85 instead of the plain 250 ms fade.
    property real springResponse: 0
    readonly property bool springs: springResponse > 0

    implicitWidth: current.implicitWidth
    implicitHeight: current.implicitHeight

    // WORKAROUND: Qt 6.4 has no font features (tnum arrives with font.features in 6.6), and
    // the theme's font draws proportional digits: each digit gets a cell of its own.
    FontMetrics {
        id: metrics
        font: fade.font
    }
    readonly property real digitWidth: fade.tabularDigits
        ? Math.max(...Array.from("0123456789", digit => metrics.advanceWidth(digit))) : 0

    component Line: Item {
        id: line
        property string text
        implicitWidth: fade.tabularDigits ? cells.implicitWidth : plain.implicitWidth
        implicitHeight: fade.tabularDigits ? cells.implicitHeight : plain.implicitHeight
        Text {
            id: plain
            visible: !fade.tabularDigits
            width: line.width
            text: fade.tabularDigits ? "" : line.text
            font: fade.font
            color: fade.color
            wrapMode: Text.Wrap
        }
        // Read as one text, not character by character.
        Row {
            id: cells
            visible: fade.tabularDigits
            Accessible.role: Accessible.StaticText
            Accessible.name: line.text
            Repeater {
                model: fade.tabularDigits ? Array.from(line.text) : []
                Text {
                    required property string modelData
                    readonly property bool digit: modelData >= "0" && modelData <= "9"
                    Accessible.ignored: true
                    width: digit ? fade.digitWidth : implicitWidth
                    horizontalAlignment: Text.AlignHCenter
                    text: modelData
                    font: fade.font
                    color: fade.color
                }
            }
        }
    }

    Line {
        id: previous
        width: fade.width
        opacity: 0
    }
    Line {
        id: current
        width: fade.width
        text: fade.text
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
        const animation = fade.springs ? springSwap : swap
        animation.restart()
    }
    ParallelAnimation {
        id: swap
        NumberAnimation { target: previous; property: "opacity"; from: 1; to: 0; duration: 250; easing.type: Easing.InOutQuad }
        NumberAnimation { target: current; property: "opacity"; from: 0; to: 1; duration: 250; easing.type: Easing.InOutQuad }
    }
    ParallelAnimation {
        id: springSwap
        SpringMotion {
            target: previous; property: "opacity"; from: 1; to: 0
            response: fade.springs ? fade.springResponse : 0.3
        }
        SpringMotion {
            target: current; property: "opacity"; from: 0; to: 1
            response: fade.springs ? fade.springResponse : 0.3
        }
    }
}
