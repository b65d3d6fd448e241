import QtQuick
import Voxlin.Ui

// One option of a radio group whose options a Repeater makes. The group is one stop in the
// Tab order, at its selected option; the arrow keys select the previous or next option and
// take the focus with them, Space and Return select the focused one.
Item {
    id: option
    required property int index
    // The Repeater that makes the options.
    property Repeater group: null
    property bool isSelected: false
    property string name
    // Takes the group's place in the Tab order.
    property bool tabStop: isSelected
    property real focusRadius: 0
    property bool focusInside: false
    signal chosen()

    activeFocusOnTab: tabStop
    Accessible.role: Accessible.RadioButton
    Accessible.name: name
    Accessible.checkable: true
    Accessible.checked: isSelected
    Accessible.onPressAction: chosen()

    Keys.onLeftPressed: step(-1)
    Keys.onUpPressed: step(-1)
    Keys.onRightPressed: step(1)
    Keys.onDownPressed: step(1)
    Keys.onSpacePressed: chosen()
    Keys.onReturnPressed: chosen()
    Keys.onEnterPressed: chosen()

    function step(delta) {
        const count = group ? group.count : 0
        if (count < 2)
            return
        const next = group.itemAt((index + delta + count) % count) as RadioOption
        // The focus moves first: the option it leaves stops being a Tab stop.
        next.forceActiveFocus(Qt.TabFocusReason)
        next.chosen()
    }

    FocusRing {
        z: 1
        cornerRadius: option.focusRadius
        inside: option.focusInside
    }
}
