import QtQuick
import Voxlin.Ui

// A segmented choice of capsules; a white capsule glides to the selected option. The owner
// keeps `selection` and sets it from `selected`. From the keyboard it is a radio group.
Item {
    id: picker
    // [{value, label}, …]
    property var options: []
    property var selection
    signal selected(var value)

    implicitWidth: row.implicitWidth + 4
    implicitHeight: row.implicitHeight + 4

    readonly property Item selectedItem: {
        for (let i = 0; i < buttons.count; ++i) {
            const item = buttons.itemAt(i)
            if (item && item.isSelected) {
                return item
            }
        }
        return null
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.faint
    }

    // The moving highlight; it takes the selected option's place, sliding with a spring.
    Item {
        id: highlight
        visible: picker.selectedItem !== null
        x: 2 + (picker.selectedItem ? picker.selectedItem.x : 0)
        y: 2
        width: picker.selectedItem ? picker.selectedItem.width : 0
        height: row.height
        property bool ready: false
        Behavior on x { enabled: highlight.ready; SpringMotion { response: 0.26; dampingFraction: 0.85 } }
        Behavior on width { enabled: highlight.ready; SpringMotion { response: 0.26; dampingFraction: 0.85 } }
        SoftShadow { cornerRadius: height / 2; strength: 0.12; blur: 2; offsetY: 1 }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: Theme.surface
        }
        // Place the highlight before it learns to glide.
        Component.onCompleted: Qt.callLater(() => highlight.ready = true)
    }

    Row {
        id: row
        x: 2
        y: 2
        spacing: Theme.spacingXXS
        Repeater {
            id: buttons
            model: picker.options
            RadioOption {
                id: option
                required property var modelData
                group: buttons
                isSelected: modelData.value === picker.selection
                // Without a selection the first option stands for the group.
                tabStop: isSelected || (index === 0 && picker.selectedItem === null)
                name: modelData.label
                focusRadius: height / 2
                implicitWidth: label.implicitWidth + 24
                implicitHeight: label.implicitHeight + 10
                width: implicitWidth
                height: implicitHeight
                onChosen: choose()

                function choose() {
                    if (!isSelected) {
                        picker.selected(modelData.value)
                    }
                }

                Text {
                    id: label
                    anchors.centerIn: parent
                    text: option.modelData.label
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontFootnote
                    font.weight: option.isSelected ? Font.DemiBold : Font.Medium
                    color: option.isSelected ? Theme.primary : Theme.secondary
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: option.choose()
                }
            }
        }
    }
}
