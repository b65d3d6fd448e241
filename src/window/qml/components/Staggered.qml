import QtQuick
import QtQuick.Layouts
import Voxlin.Ui
import Voxlin.Motion

// One element of a staggered entrance at `place`: it finds the nearest enclosing StaggerRoot
// or Staggered, enters after a delay that grows with its overall place and leaves with its
// page. Nested elements add their place to the enclosing one's. The first child fills the
// element; the element's implicit size is that child's.
Item {
    id: element
    property real place: 0
    property bool arrived: false

    property Item context: null
    readonly property bool ctxArriving: context ? context.ctxArriving : false
    readonly property bool ctxLeaving: context ? context.ctxLeaving : false
    readonly property real ctxBase: (context ? context.ctxBase : 0) + place
    readonly property int ctxDepth: (context ? context.ctxDepth : 0) + 1
    readonly property bool staggerNode: true

    readonly property Item contentItem: children.length > 0 ? children[0] : null
    implicitWidth: contentItem ? contentItem.implicitWidth : 0
    implicitHeight: contentItem ? contentItem.implicitHeight : 0
    // As a layout would treat the content itself: layouts fill unless told otherwise.
    readonly property bool contentIsLayout: contentItem instanceof RowLayout
        || contentItem instanceof ColumnLayout || contentItem instanceof GridLayout
    Layout.fillWidth: contentItem ? contentItem.Layout.fillWidth || contentIsLayout : false
    Layout.fillHeight: contentItem ? contentItem.Layout.fillHeight || contentIsLayout : false

    onContentItemChanged: if (contentItem) {
        contentItem.width = Qt.binding(() => element.width)
        contentItem.height = Qt.binding(() => element.height)
    }

    // What the look follows; changed only after the animation for the change is chosen.
    property bool shownLeaving: false
    readonly property var look: Motion.look(arrived, shownLeaving,
                                            context ? context.ctxDepth : 0, Theme.reduceMotion)

    property bool animating: false
    property int delay: 0
    property int duration: Motion.arriveMs
    property var curve: Theme.arriveCurve

    opacity: look.opacity
    scale: look.scale
    // The vertical offset as drawn.
    readonly property real shift: translate.y
    transform: Translate {
        id: translate
        y: element.look.offsetY
        Behavior on y {
            enabled: element.animating
            SequentialAnimation {
                PauseAnimation { duration: element.delay }
                NumberAnimation {
                    duration: element.duration
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: element.curve
                }
            }
        }
    }

    Behavior on opacity {
        enabled: element.animating
        SequentialAnimation {
            PauseAnimation { duration: element.delay }
            NumberAnimation {
                duration: element.duration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: element.curve
            }
        }
    }
    Behavior on scale {
        enabled: element.animating
        SequentialAnimation {
            PauseAnimation { duration: element.delay }
            NumberAnimation {
                duration: element.duration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: element.curve
            }
        }
    }

    function findContext() {
        for (let p = parent; p; p = p.parent) {
            if (p.staggerNode === true) {
                return p
            }
        }
        return null
    }

    property bool appeared: false
    function appear() {
        if (appeared) {
            return
        }
        appeared = true
        context = findContext()
        // The enclosing element decides first whether its page is still arriving.
        if (context && context.appear) {
            context.appear()
        }
        shownLeaving = ctxLeaving
        if (ctxArriving) {
            delay = Motion.entranceDelay(ctxBase)
            duration = Motion.arriveMs
            curve = Theme.arriveCurve
            animating = true
        }
        arrived = true
    }

    onCtxLeavingChanged: {
        if (!arrived || shownLeaving === ctxLeaving) {
            return
        }
        delay = Motion.exitDelay(ctxBase)
        duration = ctxLeaving ? Motion.leaveMs : Motion.arriveMs
        curve = ctxLeaving ? Theme.leaveCurve : Theme.arriveCurve
        animating = true
        shownLeaving = ctxLeaving
    }

    // Wait one turn: a Page wraps its children after they are complete, which changes
    // their enclosing element.
    Component.onCompleted: Qt.callLater(appear)
}
