import QtQuick
import Voxlin.Ui

// White rounded surface with a hairline border and a faint shadow below.
Item {
    id: background
    property real radius: Theme.radiusCard

    SoftShadow { cornerRadius: background.radius; strength: 0.04; blur: 3; offsetY: 1 }
    Rectangle {
        anchors.fill: parent
        radius: background.radius
        color: Theme.surface
        border.width: 1
        border.color: Theme.line
    }
}
