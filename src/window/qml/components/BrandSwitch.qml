import QtQuick
import Voxlin.Ui

// An on/off switch: a brand-coloured track when on, with a white knob that springs across.
// It does not change `checked` itself: the owner binds it to the model and handles `toggled`.
Item {
    id: toggle
    property bool checked: false
    // Not drawn; names the switch to assistive technology.
    property string label
    signal toggled(bool checked)

    implicitWidth: 40
    implicitHeight: 23
    activeFocusOnTab: true
    Accessible.role: Accessible.CheckBox
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.onToggleAction: toggled(!checked)
    Accessible.onPressAction: toggled(!checked)
    Keys.onSpacePressed: toggled(!checked)
    Keys.onReturnPressed: toggled(!checked)
    Keys.onEnterPressed: toggled(!checked)

    component Move: SpringMotion { response: 0.3; dampingFraction: 0.68 }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.outline
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        gradient: Theme.brandHorizontal
        opacity: toggle.checked ? 1 : 0
        Behavior on opacity { Move {} }
    }
    Item {
        id: knob
        width: 19
        height: 19
        y: 2
        x: toggle.checked ? toggle.width - width - 2 : 2
        Behavior on x { Move {} }
        SoftShadow { cornerRadius: 9.5; strength: 0.22; blur: 1.5; offsetY: 1 }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: Theme.surface
        }
    }
    FocusRing { cornerRadius: height / 2 }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: toggle.toggled(!toggle.checked)
    }
}
