import QtQuick
import Voxlin.Ui
import Voxlin.Motion

// What lies behind a sidebar entry: the accent wash when selected, a faint grey on hover.
Rectangle {
    property bool selected: false
    property bool hovering: false
    // False for a change that should land at once (a jump rather than a go).
    property bool animated: true

    radius: Theme.radiusLarge
    color: selected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.13)
                    : hovering ? Theme.hoverWash : "transparent"
    Behavior on color {
        enabled: animated
        ColorAnimation {
            duration: Motion.springDuration(Theme.pageSwitch.response, Theme.pageSwitch.dampingFraction)
            easing.type: Easing.OutCubic
        }
    }
}
