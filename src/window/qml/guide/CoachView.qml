import QtQuick
import QtQuick.Shapes
import Voxlin.Ui
import Voxlin.Motion

// The coaching layer over the settings window: a marching dotted line with an arrow from the
// icon tile up to the list, and a ghost of the icon making the move. Nothing is drawn until
// the route is known.
Item {
    id: root

    required property GuideModel guide

    readonly property var route: guide.route
    readonly property bool drawn: route.x > 0
    readonly property bool moving: !Motion.reduceMotion
    readonly property real lineBottom: route.tileTop - 3
    readonly property real lineTop: route.tip + 8

    OnScreen { id: onScreen; item: root }
    // How far the dots have marched up the line, 0 to 20.
    property real march: 0
    NumberAnimation on march {
        running: root.drawn && root.moving && root.opacity > 0 && onScreen.shown
        from: 0
        to: 20
        duration: 700
        loops: Animation.Infinite
    }

    // Centres of the dots: one point of dash every 10, round caps 2.5 wide.
    readonly property var dots: {
        const result = [];
        if (!drawn)
            return result;
        const length = lineBottom - lineTop;
        for (let s = march % 10; s + 1 <= length; s += 10)
            result.push(lineBottom - s - 0.5);
        return result;
    }

    // What is drawn, as rectangles, for the window's shape where nothing blends.
    readonly property var maskRects: {
        if (!drawn || opacity === 0)
            return [];
        const result = dots.map(y => Qt.rect(route.x - 1.25, y - 1.75, 2.5, 3.5));
        result.push(Qt.rect(route.x - 8.5, route.tip - 1.5, 17, 12));
        if (ghost.opacity > 0)
            result.push(Qt.rect(ghost.x, ghost.y + ghost.lift, ghost.width, ghost.height));
        return result;
    }

    // Fades in a moment after the path applies, out at once when it stops.
    opacity: 0
    states: State {
        name: "on"
        when: root.guide.showsPath
        PropertyChanges { target: root; opacity: 1 }
    }
    transitions: [
        Transition {
            to: "on"
            SequentialAnimation {
                PauseAnimation { duration: 660 }
                NumberAnimation { property: "opacity"; duration: 250; easing.type: Easing.OutQuad }
            }
        },
        Transition {
            to: ""
            NumberAnimation { property: "opacity"; duration: 150; easing.type: Easing.OutQuad }
        }
    ]

    Repeater {
        model: root.dots
        Rectangle {
            required property real modelData
            x: root.route.x - 1.25
            y: modelData - 1.75
            width: 2.5
            height: 3.5
            radius: 1.25
            color: Theme.accent
        }
    }

    Shape {
        visible: root.drawn
        anchors.fill: parent
        ShapePath {
            strokeColor: Theme.accent
            strokeWidth: 2.5
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            startX: root.route.x - 7; startY: root.route.tip + 9
            PathLine { x: root.route.x; y: root.route.tip }
            PathLine { x: root.route.x + 7; y: root.route.tip + 9 }
        }
    }

    // The icon lifting off the tile and travelling up to the list, every 3.2 s while coaching.
    Item {
        id: ghost
        objectName: "ghost"
        width: 46
        height: 46
        x: root.route.x - width / 2
        y: root.route.tileTop + 7 + 25 - height / 2
        property real lift: 0
        opacity: 0
        transform: Translate { y: ghost.lift }

        Image {
            anchors.fill: parent
            sourceSize: Qt.size(92, 92)
            source: "qrc:/voxlin/icons/io.voxlin.Voxlin.svg"
        }
        Symbol {
            x: parent.width - 14
            y: parent.height - 14
            name: "hand.raised.fill"
            size: 18
            color: Theme.primary
        }

        SequentialAnimation {
            running: root.drawn && root.moving && root.guide.coaching && onScreen.shown
            loops: Animation.Infinite
            onRunningChanged: if (!running) { ghost.opacity = 0; ghost.lift = 0; }
            PropertyAction { target: ghost; property: "lift"; value: 0 }
            // Lifts off the tile: appears while growing a little.
            ParallelAnimation {
                NumberAnimation { target: ghost; property: "opacity"; from: 0; to: 0.85; duration: 300 }
                NumberAnimation {
                    target: ghost
                    property: "scale"
                    from: 0.9
                    to: 1.08
                    duration: 300
                    easing.type: Easing.OutQuad
                }
            }
            NumberAnimation {
                target: ghost
                property: "lift"
                to: root.route.landing - (root.route.tileTop + 7 + 25)
                duration: 1500
                easing.type: Easing.InOutCubic
            }
            NumberAnimation { target: ghost; property: "opacity"; to: 0; duration: 500 }
            PauseAnimation { duration: 900 }
        }
    }
}
