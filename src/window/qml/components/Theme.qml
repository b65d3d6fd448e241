pragma Singleton
import QtQuick
import Voxlin.Motion

// The shared look: named colours, gradients, type sizes, corner radii, spacing and timing.
QtObject {
    readonly property color coral: Qt.rgba(0.98, 0.36, 0.33, 1)
    readonly property color violet: Qt.rgba(0.55, 0.18, 0.85, 1)
    readonly property color accent: Qt.rgba(0.47, 0.24, 0.91, 1)
    readonly property color accentInk: Qt.rgba(0.33, 0.15, 0.68, 1)
    readonly property color page: Qt.rgba(0.969, 0.969, 0.976, 1)
    // Hairlines between rows and around cards; also the wash over a pressed quiet button.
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
    readonly property color grey: "#8e8e93"
    readonly property color primary: "#1d1d1f"
    readonly property color secondary: Qt.rgba(0.24, 0.24, 0.26, 0.6)
    readonly property color tertiary: Qt.rgba(0.24, 0.24, 0.26, 0.3)

    // Cards, sheets, fields, button faces, switch knobs and the sign-in form's side.
    readonly property color surface: "white"
    // The sidebar's column, a shade darker than the page.
    readonly property color sidebar: Qt.rgba(0.94, 0.94, 0.955, 1)

    // On the brand, a tint or the pill, where dark text would not read.
    // Text, symbols and level bars.
    readonly property color inverse: "white"
    // The brand panel's quieter lines.
    readonly property color inverseSecondary: Qt.rgba(1, 1, 1, 0.85)
    // The brand panel's translucent icon tiles.
    readonly property color inverseFill: Qt.rgba(1, 1, 1, 0.22)

    // The pill: near-black, under a faint light edge.
    readonly property color pill: Qt.rgba(0, 0, 0, 0.82)
    readonly property color pillEdge: Qt.rgba(1, 1, 1, 0.15)

    // Black at low strengths, weakest first, so that they suit any light surface.
    // Under the pointer: quiet buttons and sidebar entries.
    readonly property color hoverWash: Qt.rgba(0, 0, 0, 0.045)
    // The segmented picker's track, loading placeholders, the ring around the avatar.
    readonly property color faint: Qt.rgba(0, 0, 0, 0.06)
    // A primary button's face while it is disabled.
    readonly property color disabledFill: Qt.rgba(0, 0, 0, 0.07)
    // Keycap edges; the darkening over a pressed primary button.
    readonly property color shade: Qt.rgba(0, 0, 0, 0.12)
    // Outlines of quiet buttons and fields; the track of a switch that is off.
    readonly property color outline: Qt.rgba(0, 0, 0, 0.13)
    // The band under a keycap that raises it off the page.
    readonly property color keyDepth: Qt.rgba(0, 0, 0, 0.16)
    // Shadows start from black; each one sets its own strength.
    readonly property color shadow: "black"

    // The ring around the control that has the keyboard focus (FocusRing): the accent,
    // a little translucent, clear of the control's edge by the gap.
    readonly property color focusRing: Qt.rgba(0.47, 0.24, 0.91, 0.75)
    readonly property real focusRingWidth: 2
    readonly property real focusRingGap: 2

    // The two lights drifting over the brand panel's gradient.
    readonly property color driftWarm: Qt.rgba(1.0, 0.62, 0.45, 1)
    readonly property color driftCool: Qt.rgba(0.42, 0.2, 0.95, 1)

    // Coral to violet, leading edge to trailing edge (capsules, switches).
    readonly property Gradient brandHorizontal: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: Qt.rgba(0.98, 0.36, 0.33, 1) }
        GradientStop { position: 1; color: Qt.rgba(0.55, 0.18, 0.85, 1) }
    }
    // The diagonal brand gradient is drawn by BrandGradient.

    // Type sizes in pixels, smallest first. Pixel sizes are whole, so a text drawn at 10.5,
    // 11.5 or 12.5 takes the next size up; its view notes the size it stands for.
    // The guide tile's caption.
    readonly property int fontCaption2: 10
    // Captions, small bold labels, the "+" between keys.
    readonly property int fontCaption: 11
    // Secondary lines, section titles and footers, links, key and picker labels, the pill's text.
    readonly property int fontFootnote: 12
    // Body text, row titles, buttons and fields.
    readonly property int fontBody: 13
    // The guide's title, an empty list's title, the larger fields, the brand panel's lines.
    readonly property int fontCallout: 14
    // Card and dialog titles, the name at the top of the sidebar.
    readonly property int fontHeadline: 15
    // The sign-in form's title.
    readonly property int fontTitle2: 22
    // Page titles.
    readonly property int fontTitle1: 26
    // The sign-in screen's welcome.
    readonly property int fontLargeTitle: 28

    // Corner radii: keycaps and list rows; fields and list wells; sidebar entries and the
    // demonstration's field and icon; cards, sheets and dialogs.
    readonly property real radiusSmall: 6
    readonly property real radiusMedium: 8
    readonly property real radiusLarge: 9
    readonly property real radiusCard: 12

    // Spacing, margins and paddings: a title over its subtitle (XXS), keys in a row (XS), a
    // label over its field (S), a symbol beside its text (M), controls in a row (L), an icon
    // tile beside its texts (XL), between and inside cards (XXL).
    readonly property real spacingXXS: 2
    readonly property real spacingXS: 4
    readonly property real spacingS: 6
    readonly property real spacingM: 8
    readonly property real spacingL: 10
    readonly property real spacingXL: 12
    readonly property real spacingXXL: 16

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
