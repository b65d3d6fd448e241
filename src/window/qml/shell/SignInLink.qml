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

    activeFocusOnTab: !busy
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (!busy) clicked()
    Keys.onSpacePressed: if (!busy) clicked()
    Keys.onReturnPressed: if (!busy) clicked()
    Keys.onEnterPressed: if (!busy) clicked()

    FocusRing { cornerRadius: Theme.radiusSmall }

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
