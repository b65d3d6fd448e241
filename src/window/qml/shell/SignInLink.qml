import QtQuick
import Voxlin.Ui

// A text button of the sign-in view, in the accent colour.
Text {
    id: link
    signal clicked()
    property bool busy: false

    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontFootnote
    font.weight: Font.Medium
    color: Theme.accent
    opacity: busy ? 0.45 : 1
    font.underline: mouse.containsMouse

    Accessible.role: Accessible.Button
    Accessible.name: text

    MouseArea {
        id: mouse
        anchors.fill: parent
        anchors.margins: -4
        enabled: !link.busy
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: link.clicked()
    }
}
