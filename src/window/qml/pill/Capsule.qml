import QtQuick
import QtQuick.Shapes

// A capsule drawn as a path, with an optional stroke inside its edge. A rounded Rectangle
// would do, but the software renderer leaves gaps across a scaled one.
Shape {
    id: capsule

    property color color: "black"
    property color strokeColor: "transparent"
    property real strokeWidth: 0

    readonly property real inset: strokeWidth / 2
    readonly property real radius: Math.max(0, height / 2 - inset)

    antialiasing: true

    ShapePath {
        fillColor: capsule.color
        strokeColor: capsule.strokeColor
        strokeWidth: capsule.strokeWidth > 0 ? capsule.strokeWidth : -1
        startX: capsule.height / 2
        startY: capsule.inset
        PathLine { x: capsule.width - capsule.height / 2; y: capsule.inset }
        PathArc {
            x: capsule.width - capsule.height / 2
            y: capsule.height - capsule.inset
            radiusX: capsule.radius
            radiusY: capsule.radius
        }
        PathLine { x: capsule.height / 2; y: capsule.height - capsule.inset }
        PathArc {
            x: capsule.height / 2
            y: capsule.inset
            radiusX: capsule.radius
            radiusY: capsule.radius
        }
    }
}
