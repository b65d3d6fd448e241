import QtQuick
import QtQuick.Shapes
import Voxlin.Ui

// The brand panel's moving background: the brand gradient under two soft circles that drift
// slowly. Redrawn at most 30 times a second while it is shown.
Item {
    id: drift
    // Seconds since 1 January 2001, divided by 6; set `running` false to hold a moment.
    property real t: 0
    property bool running: true
    readonly property bool ticking: ticker.running

    function update() {
        t = (Date.now() / 1000 - 978307200) / 6
    }

    clip: true
    Component.onCompleted: update()

    OnScreen { id: onScreen; item: drift }
    Timer {
        id: ticker
        interval: 1000 / 30
        repeat: true
        running: drift.running && onScreen.shown
        onTriggered: drift.update()
    }

    // A circle of the given diameter with an edge faded over the blur radius, drawn as a
    // radial gradient so that no shader is needed.
    component SoftCircle: Shape {
        id: circle
        property color tone
        property real strength
        property real diameter
        property real centreX
        property real centreY
        readonly property real blur: 60
        readonly property real outer: diameter / 2 + blur
        function stop(inset) {
            return Math.max(0, Math.min(1, (diameter / 2 + inset) / outer))
        }
        function tint(fraction) {
            return Qt.rgba(tone.r, tone.g, tone.b, strength * fraction)
        }

        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillGradient: RadialGradient {
                centerX: circle.centreX
                centerY: circle.centreY
                centerRadius: circle.outer
                focalX: circle.centreX
                focalY: circle.centreY
                GradientStop { position: 0; color: circle.tint(1) }
                GradientStop { position: circle.stop(-circle.blur); color: circle.tint(0.97) }
                GradientStop { position: circle.stop(-circle.blur / 2); color: circle.tint(0.84) }
                GradientStop { position: circle.stop(0); color: circle.tint(0.5) }
                GradientStop { position: circle.stop(circle.blur / 2); color: circle.tint(0.16) }
                GradientStop { position: 1; color: circle.tint(0) }
            }
            startX: 0; startY: 0
            PathLine { x: circle.width; y: 0 }
            PathLine { x: circle.width; y: circle.height }
            PathLine { x: 0; y: circle.height }
            PathLine { x: 0; y: 0 }
        }
    }

    // One offscreen group, so the layers blend once per frame.
    Item {
        anchors.fill: parent
        layer.enabled: true

        BrandGradient {
            anchors.fill: parent
        }
        SoftCircle {
            tone: Theme.driftWarm
            strength: 0.55
            diameter: 1.1 * drift.width
            centreX: (0.2 + 0.15 * Math.sin(drift.t)) * drift.width
            centreY: (0.25 + 0.1 * Math.cos(0.8 * drift.t)) * drift.height
        }
        SoftCircle {
            tone: Theme.driftCool
            strength: 0.6
            diameter: 1.2 * drift.width
            centreX: (0.85 + 0.12 * Math.cos(0.9 * drift.t)) * drift.width
            centreY: (0.8 + 0.08 * Math.sin(1.1 * drift.t)) * drift.height
        }
    }
}
