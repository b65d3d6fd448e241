import QtQuick
import QtQuick.Layouts
import Voxlin.Ui

// Placeholder bars that pulse while the account loads.
Card {
    id: card
    property bool dim: false
    padding: 18
    Layout.fillWidth: true
    // Pulses between full and 0.55 opacity for as long as the card is shown.
    Component.onCompleted: dim = true
    OnScreen { id: onScreen; item: card }
    SequentialAnimation on opacity {
        running: card.dim && onScreen.shown
        loops: Animation.Infinite
        NumberAnimation { from: 1; to: 0.55; duration: 900; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 0.55; to: 1; duration: 900; easing.type: Easing.InOutQuad }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 14
        Rectangle { implicitWidth: 90; implicitHeight: 16; radius: 5; color: Theme.faint }
        Rectangle { implicitWidth: 160; implicitHeight: 28; radius: 7; color: Theme.faint }
        Rectangle { Layout.fillWidth: true; implicitHeight: 8; color: Theme.faint }
    }
}
