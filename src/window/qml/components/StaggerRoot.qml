import QtQuick
import Voxlin.Ui
import Voxlin.Motion

// The root of a staggered entrance: a page, the sidebar or the sign-in screen. Its elements
// enter one after another during the first 0.8 s and leave together while `leaving` is set.
// The first child fills the root; the root's implicit size is that child's.
Item {
    id: root
    property bool leaving: false
    property bool arriving: true

    // The context the elements below read.
    readonly property bool staggerNode: true
    readonly property bool ctxArriving: arriving
    readonly property bool ctxLeaving: leaving
    readonly property real ctxBase: 0
    readonly property int ctxDepth: 0

    readonly property Item contentItem: children.length > 0 ? children[0] : null
    implicitWidth: contentItem ? contentItem.implicitWidth : 0
    implicitHeight: contentItem ? contentItem.implicitHeight : 0

    onContentItemChanged: if (contentItem) {
        contentItem.width = Qt.binding(() => root.width)
        contentItem.height = Qt.binding(() => root.height)
    }

    // Runs on the animation clock, so it ends with the root and tests can drive it.
    SequentialAnimation {
        running: true
        PauseAnimation { duration: Motion.arrivingWindowMs }
        ScriptAction { script: root.arriving = false }
    }
}
