import QtQuick

// A small white spinner: eight spokes fading around the circle.
Item {
    id: spinner
    width: 14
    height: 14

    property bool running: false

    Repeater {
        model: 8
        Rectangle {
            required property int index
            x: spinner.width / 2 - width / 2
            y: 0
            width: 1.8
            height: 4
            radius: 0.9
            color: "white"
            opacity: 0.25 + 0.75 * index / 7
            transform: Rotation {
                origin.x: 0.9
                origin.y: spinner.height / 2
                angle: index * 45
            }
        }
    }

    RotationAnimator on rotation {
        running: spinner.running
        from: 0
        to: 360
        duration: 900
        loops: Animation.Infinite
    }
}
