import QtQuick
import QtQuick.Layouts
import Voxlin.Ui

// A page section that is there only while `shown`: it fades (and scales from `hiddenScale`
// at its top edge) in and out, and takes no room in the page once gone.
Item {
    id: section
    property bool shown: true
    property real hiddenScale: 1
    readonly property Item contentItem: children.length > 0 ? children[0] : null
    readonly property bool present: shown || opacity > 0

    Layout.fillWidth: true
    implicitWidth: contentItem ? contentItem.implicitWidth : 0
    implicitHeight: contentItem && present ? contentItem.implicitHeight : 0
    onContentItemChanged: if (contentItem) {
        contentItem.width = Qt.binding(() => section.width)
    }

    opacity: shown ? 1 : 0
    scale: shown ? 1 : hiddenScale
    transformOrigin: Item.Top
    component Pop: SpringMotion { response: Theme.pop.response; dampingFraction: Theme.pop.dampingFraction }
    Behavior on opacity { Pop {} }
    Behavior on scale { Pop {} }

    // The page wraps each section in an element of its entrance; a gone section takes that
    // element away too, so the page's spacing closes up around it and the later sections
    // enter in its place.
    onParentChanged: if (parent && parent.present !== undefined) {
        parent.present = Qt.binding(() => section.present)
    }
}
