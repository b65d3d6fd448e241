import QtQuick
import QtQuick.Layouts
import Voxlin.Ui

// A column of list rows whose height springs to its new size when rows come or go, so the
// rows below slide instead of jumping.
Item {
    id: block
    default property alias rows: column.data
    property bool ready: false

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight
    clip: true
    Behavior on implicitHeight {
        enabled: block.ready
        SpringMotion { response: Theme.pop.response; dampingFraction: Theme.pop.dampingFraction }
    }
    Component.onCompleted: Qt.callLater(() => block.ready = true)

    ColumnLayout {
        id: column
        width: block.width
        spacing: 0
    }
}
