import QtQuick
import QtQuick.Layouts
import Voxlin.Ui

// A hairline between rows, indented at the leading edge.
Item {
    property real inset: 0
    Layout.fillWidth: true
    implicitHeight: 1
    Rectangle {
        x: parent.inset
        width: parent.width - parent.inset
        height: 1
        color: Theme.line
    }
}
