import QtQuick
import QtQuick.Controls
import Voxlin.Ui

// Shown while the sign-in client is still loading.
Rectangle {
    id: launch
    color: Theme.page

    OnScreen { id: onScreen; item: launch }

    Column {
        anchors.centerIn: parent
        spacing: 18

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 72
            height: 72
            sourceSize: Qt.size(144, 144)
            source: "qrc:/voxlin/icons/io.voxlin.Voxlin.svg"
        }
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 22
            height: 22
            // Hidden too: the stock indicator turns while it is visible, running or not.
            visible: onScreen.shown
            running: onScreen.shown
        }
    }
}
