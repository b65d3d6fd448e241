import QtQuick
import Voxlin.Ui

// A white symbol on a rounded square of a colour, lighter at the top.
Item {
    id: tile
    property string symbol
    property color color: Theme.grey
    property real size: 26

    implicitWidth: size
    implicitHeight: size

    Rectangle {
        anchors.fill: parent
        radius: tile.size * 0.27
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.lighter(tile.color, 1.15) }
            GradientStop { position: 1; color: tile.color }
        }
    }
    Symbol {
        anchors.centerIn: parent
        name: tile.symbol
        size: tile.size * 0.48
        weight: Font.DemiBold
        color: Theme.inverse
    }
}
