pragma Singleton
import QtQuick
import Voxlin.Motion

// The shared look: named colours, gradients, fonts and timing.
QtObject {
    readonly property color coral: Qt.rgba(0.98, 0.36, 0.33, 1)
    readonly property color violet: Qt.rgba(0.55, 0.18, 0.85, 1)
    readonly property color accent: Qt.rgba(0.47, 0.24, 0.91, 1)
    readonly property color accentInk: Qt.rgba(0.33, 0.15, 0.68, 1)
    readonly property color page: Qt.rgba(0.969, 0.969, 0.976, 1)
    readonly property color line: Qt.rgba(0, 0, 0, 0.08)
    readonly property color well: Qt.rgba(0, 0, 0, 0.035)

    // The platform colours of the light appearance, as a fixed palette of our own.
    readonly property color red: "#ff3b30"
    readonly property color blue: "#007aff"
    readonly property color green: "#34c759"
    readonly property color orange: "#ff9500"
    readonly property color yellow: "#ffcc00"
    readonly property color pink: "#ff2d55"
    readonly property color purple: "#af52de"
    readonly property color teal: "#30b0c7"
    readonly property color cyan: "#32ade6"
    readonly property color indigo: "#5856d6"
    readonly property color grey: "#8e8e93"
    readonly property color primary: "#1d1d1f"
    readonly property color secondary: Qt.rgba(0.24, 0.24, 0.26, 0.6)
    readonly property color tertiary: Qt.rgba(0.24, 0.24, 0.26, 0.3)

    // Coral to violet, leading edge to trailing edge (capsules, switches).
    readonly property Gradient brandHorizontal: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: Qt.rgba(0.98, 0.36, 0.33, 1) }
        GradientStop { position: 1; color: Qt.rgba(0.55, 0.18, 0.85, 1) }
    }
    // The diagonal brand gradient is drawn by BrandGradient.

    // Springs as {response, dampingFraction}, for SpringMotion.
    readonly property var pageSwitch: ({ response: 0.28, dampingFraction: 0.85 })
    readonly property var pop: ({ response: 0.34, dampingFraction: 0.72 })

    // The staggered entrance's curve and the exit's, as easing.bezierCurve values.
    readonly property var arriveCurve: [0.22, 1.0, 0.36, 1.0, 1, 1]
    readonly property var leaveCurve: [0.42, 0, 1, 1, 1, 1]

    readonly property bool reduceMotion: Motion.reduceMotion

    // Inter, else the desktop's font.
    readonly property string fontFamily: Qt.fontFamilies().indexOf("Inter") >= 0 ? "Inter" : Qt.application.font.family
    readonly property string iconFamily: "Material Icons"
}
