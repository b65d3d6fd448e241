import QtQuick
import Voxlin.Ui

// A blurred shadow behind a rounded shape of the parent's size, made of a few stacked
// translucent outlines (no shader effects, so it draws with the software renderer too).
Item {
    id: shadow
    property real cornerRadius: 0
    property color color: Theme.shadow
    property real strength: 0.1
    property real blur: 3
    property real offsetY: 0

    anchors.fill: parent
    readonly property int layers: Math.max(1, Math.min(6, Math.ceil(shadow.blur)))

    Repeater {
        model: shadow.layers
        Rectangle {
            required property int index
            // From blur/2 inside the shape to blur/2 outside it, each layer a share of the
            // strength, so the edge falls off gradually.
            readonly property real grow: shadow.blur * ((index + 0.5) / shadow.layers - 0.5)
            x: -grow
            y: -grow + shadow.offsetY
            width: shadow.width + 2 * grow
            height: shadow.height + 2 * grow
            radius: Math.max(0, shadow.cornerRadius + grow)
            color: shadow.color
            opacity: shadow.strength / shadow.layers
        }
    }
}
