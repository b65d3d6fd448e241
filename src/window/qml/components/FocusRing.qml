import QtQuick
import Voxlin.Ui

// The one look of keyboard focus: a ring in the theme's focus colour just outside the item
// it is placed in, shown while that item has the active focus. `cornerRadius` is the item's
// own; the ring follows it at the gap. Rows as wide as their card, which would cut an outer
// ring off, take it `inside` their edge.
Rectangle {
    id: ring
    property Item target: parent
    property real cornerRadius: 0
    property bool inside: false
    readonly property real offset: inside ? -Theme.focusRingGap
                                          : Theme.focusRingGap + Theme.focusRingWidth

    anchors.fill: parent
    anchors.margins: -offset
    radius: cornerRadius > 0 ? Math.max(0, cornerRadius + offset) : 0
    color: "transparent"
    border.width: Theme.focusRingWidth
    border.color: Theme.focusRing
    visible: target !== null && target.activeFocus
}
