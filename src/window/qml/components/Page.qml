import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voxlin.Ui

// The scaffold of every page of the main window: a scrolling column at most 720 points wide,
// centred, with the header (title, subtitle, accessory) at place 0 and each child of the
// content at its own place after it.
Item {
    id: page
    property string title
    property string subtitle
    property Item accessory: null
    // Room left at the top for a title bar drawn over the page.
    property real topInset: 0
    default property alias content: holder.data

    readonly property real columnWidth: Math.min(720, width) - 72

    onAccessoryChanged: if (accessory) accessory.parent = accessorySlot

    // The control the keyboard moves to scrolls into view, with a little room around it.
    readonly property Item focusedItem: Window.activeFocusItem
    onFocusedItemChanged: reveal(focusedItem)
    function reveal(item) {
        let inside = false
        for (let p = item; p && !inside; p = p.parent)
            inside = p === column
        if (!inside)
            return
        const area = item.mapToItem(column, 0, 0, item.width, item.height)
        const top = column.y + area.y - Theme.spacingXXL
        const bottom = column.y + area.y + area.height + Theme.spacingXXL
        if (top < flick.contentY)
            flick.contentY = Math.max(0, top)
        else if (bottom > flick.contentY + flick.height)
            flick.contentY = Math.min(flick.contentHeight - flick.height, bottom - flick.height)
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + page.topInset + 30 + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        ColumnLayout {
            id: column
            x: Math.max(0, (page.width - 720) / 2) + 36
            y: page.topInset + 30
            width: page.columnWidth
            spacing: 24

            Staggered {
                place: 0
                Layout.fillWidth: true

                RowLayout {
                    spacing: Theme.spacingXXL
                    ColumnLayout {
                        spacing: 5
                        Layout.fillWidth: true
                        Text {
                            text: page.title
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontTitle1
                            font.weight: Font.Bold
                            color: Theme.primary
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                        }
                        Text {
                            text: page.subtitle
                            visible: text !== ""
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontBody
                            color: Theme.secondary
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                        }
                    }
                    Item {
                        id: accessorySlot
                        implicitWidth: page.accessory ? page.accessory.implicitWidth : 0
                        implicitHeight: page.accessory ? page.accessory.implicitHeight : 0
                    }
                }
            }
        }
    }

    // The content is declared here and moved into the column, each child inside its own
    // staggered element.
    Item {
        id: holder
        visible: false
        onChildrenChanged: Qt.callLater(page.wrapContent)
    }

    // One element of the entrance per child of the content. A section that is gone (see
    // PageSection) takes neither room nor a place: the sections after it enter as if it were
    // not there.
    Component {
        id: wrapper
        Staggered {
            id: element
            property bool present: true
            visible: present
            place: page.placeOf(element)
        }
    }

    property var elements: []
    function placeOf(element) {
        let place = 0
        for (const other of elements) {
            if (other.present)
                ++place
            if (other === element)
                return place
        }
        return place + 1
    }

    function wrapContent() {
        const pending = []
        for (let i = 0; i < holder.children.length; ++i) {
            // A Repeater stays behind; the items it makes are wrapped as they arrive.
            if (!(holder.children[i] instanceof Repeater)) {
                pending.push(holder.children[i])
            }
        }
        const added = []
        for (const child of pending) {
            const element = wrapper.createObject(column)
            child.parent = element
            added.push(element)
        }
        elements = elements.concat(added)
    }
}
