import QtQuick
import Voxlin.Ui

// The grip over the icon: hovering lifts it, and pressing then moving more than 3 points
// starts a real drag that carries the program's file address, for copying.
Item {
    id: handle

    required property GuideModel guide
    property url dragUrl
    property url iconSource
    property point pressedAt
    property bool pressed: false
    // A 56-point picture of the icon under the handle for the drag, made on the first press.
    property url dragImage: iconSource

    Accessible.role: Accessible.Graphic
    Accessible.name: "Voxlin icon. Drag it into the list of apps."

    Drag.dragType: Drag.Automatic
    Drag.supportedActions: Qt.CopyAction
    Drag.proposedAction: Qt.CopyAction
    Drag.mimeData: ({
        "text/uri-list": handle.dragUrl.toString(),
        "text/plain": decodeURIComponent(handle.dragUrl.toString().replace(/^file:\/\//, ""))
    })
    Drag.imageSource: handle.dragImage
    Drag.hotSpot.x: 28
    Drag.hotSpot.y: 28
    Drag.onDragStarted: handle.guide.dragStarted()
    Drag.onDragFinished: dropAction => {
        handle.Drag.active = false;
        handle.guide.dragEnded(dropAction !== Qt.IgnoreAction);
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: handle.pressed ? Qt.ClosedHandCursor : Qt.OpenHandCursor
        onEntered: handle.guide.isHovering = true
        onExited: handle.guide.isHovering = false
        onPressed: mouse => {
            handle.pressedAt = Qt.point(mouse.x, mouse.y);
            handle.pressed = true;
            if (handle.dragImage === handle.iconSource)
                handle.parent.grabToImage(result => handle.dragImage = result.url, Qt.size(56, 56));
        }
        onReleased: handle.pressed = false
        onPositionChanged: mouse => {
            if (!handle.pressed)
                return;
            const dx = mouse.x - handle.pressedAt.x;
            const dy = mouse.y - handle.pressedAt.y;
            if (Math.sqrt(dx * dx + dy * dy) > 3) {
                handle.pressed = false;
                handle.Drag.active = true;
            }
        }
    }
}
