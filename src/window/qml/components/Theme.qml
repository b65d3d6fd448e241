pragma Singleton
import QtQuick

// The shared look: named colours, gradients' stops, fonts and timing.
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
    readonly property color primary: "#1d1d1f"
    readonly property color secondary: Qt.rgba(0.24, 0.24, 0.26, 0.6)
    readonly property color tertiary: Qt.rgba(0.24, 0.24, 0.26, 0.3)

    // Inter, else the desktop's font.
    readonly property string fontFamily: Qt.fontFamilies().indexOf("Inter") >= 0 ? "Inter" : Qt.application.font.family
    readonly property string iconFamily: "Material Icons"
}
