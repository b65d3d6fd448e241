import QtQuick
import QtQuick.Shapes
import Voxlin.Ui
import Voxlin.Motion

// The program's icon on a tile with a marching dashed border, to be dragged into the list of
// applications. It lifts under the pointer, fades while dragged, nudges upward while the coach
// plays, and reports its place in the card to the model.
Item {
    id: tile
    width: 80
    height: 80

    required property GuideModel guide
    // The card, whose top-left corner is the origin of the reported frame.
    required property Item space
    property url dragUrl
    property url iconSource
    property bool shown: true
    // False while the card around the tile is faded out: nothing moves then.
    property bool cardShown: true

    readonly property bool raised: guide.isHovering && !guide.isDragging
    readonly property bool nudging: guide.coaching && !Motion.reduceMotion
    readonly property bool moving: cardShown && onScreen.shown

    OnScreen { id: onScreen; item: tile }

    // Comes and goes with a fade and a scale from 0.8.
    opacity: shown ? 1 : 0
    scale: shown ? 1 : 0.8
    visible: opacity > 0
    Behavior on opacity { SpringMotion { response: 0.42; dampingFraction: 0.58 } }
    Behavior on scale { SpringMotion { response: 0.42; dampingFraction: 0.58 } }

    // Where the tile rests in the card, without its own pop or nudge.
    function report() {
        if (!space || !parent)
            return;
        const origin = parent.mapToItem(space, tile.x, tile.y);
        guide.tileFrame = Qt.rect(origin.x, origin.y, tile.width, tile.height);
    }
    onXChanged: report()
    onYChanged: report()
    onWidthChanged: report()
    onHeightChanged: report()
    Component.onCompleted: report()

    Item {
        id: body
        width: tile.width
        height: tile.height
        property real nudge: 0
        transform: Translate { y: body.nudge }

        SequentialAnimation on nudge {
            running: tile.nudging && tile.moving
            loops: Animation.Infinite
            onRunningChanged: if (!running) body.nudge = 0
            NumberAnimation { from: 0; to: -4; duration: 400; easing.type: Easing.OutQuad }
            NumberAnimation { to: 0; duration: 500; easing.type: Easing.InOutQuad }
            PauseAnimation { duration: 2300 }
        }

        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Theme.surface
        }

        // The dashed border, marching around the tile.
        Shape {
            anchors.fill: parent
            ShapePath {
                id: border
                strokeColor: Theme.accent
                strokeWidth: 1.5
                fillColor: "transparent"
                strokeStyle: ShapePath.DashLine
                dashPattern: [3, 2]
                startX: 12; startY: 0.75
                PathLine { x: tile.width - 12; y: 0.75 }
                PathArc { x: tile.width - 0.75; y: 12; radiusX: 11.25; radiusY: 11.25 }
                PathLine { x: tile.width - 0.75; y: tile.height - 12 }
                PathArc { x: tile.width - 12; y: tile.height - 0.75; radiusX: 11.25; radiusY: 11.25 }
                PathLine { x: 12; y: tile.height - 0.75 }
                PathArc { x: 0.75; y: tile.height - 12; radiusX: 11.25; radiusY: 11.25 }
                PathLine { x: 0.75; y: 12 }
                PathArc { x: 12; y: 0.75; radiusX: 11.25; radiusY: 11.25 }
                NumberAnimation on dashOffset {
                    running: tile.moving && !Motion.reduceMotion
                    from: 0
                    to: -5
                    duration: 600
                    loops: Animation.Infinite
                }
            }
        }

        // The icon's shadow: tight at rest (0.25, radius 3.5, 2 down), soft and lower when
        // lifted (0.35, radius 9, 7 down); rings stand in for the blur.
        Item {
            id: iconShadow
            property real blur: tile.raised ? 9 : 3.5
            property real drop: tile.raised ? 7 : 2
            property real strength: tile.raised ? 0.35 : 0.25
            Behavior on blur { SpringMotion { response: 0.3; dampingFraction: 0.7 } }
            Behavior on drop { SpringMotion { response: 0.3; dampingFraction: 0.7 } }
            Behavior on strength { NumberAnimation { duration: 150 } }
            x: icon.x
            y: icon.y + drop
            width: icon.width
            height: icon.height
            scale: icon.scale
            opacity: icon.opacity
            Repeater {
                model: 3
                Rectangle {
                    required property int index
                    readonly property real spread: iconShadow.blur * (index + 1) / 3 - 2
                    x: 2 - spread
                    y: 2 - spread
                    width: iconShadow.width - 4 + 2 * spread
                    height: iconShadow.height - 4 + 2 * spread
                    radius: 10 + spread
                    color: Theme.shadow
                    opacity: iconShadow.strength / 3
                }
            }
        }

        Image {
            id: icon
            objectName: "icon"
            x: (tile.width - width) / 2
            y: 7
            width: 50
            height: 50
            sourceSize: Qt.size(100, 100)
            source: tile.iconSource
            smooth: true
            scale: tile.raised ? 1.07 : 1
            opacity: tile.guide.isDragging ? 0.25 : 1
            Behavior on scale { SpringMotion { response: 0.3; dampingFraction: 0.7 } }
            Behavior on opacity { NumberAnimation { duration: 150 } }

            DragHandleView {
                anchors.fill: parent
                guide: tile.guide
                dragUrl: tile.dragUrl
                iconSource: tile.iconSource
            }
        }

        Row {
            objectName: "caption"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 62
            spacing: 3
            Symbol {
                name: "hand.raised.fill"
                size: 10
                color: Theme.accent
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: "Drag me"
                color: Theme.accent
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontCaption2
                font.weight: Font.Medium
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
