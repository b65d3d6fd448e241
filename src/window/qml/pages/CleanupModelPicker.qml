import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voxlin.Ui

// The rewriting model as two radio rows.
ColumnLayout {
    id: picker
    property string selection
    signal selected(string value)

    Layout.fillWidth: true
    spacing: 0

    readonly property var options: [
        { value: "standard", label: "Standard", note: "", badge: "", hint: "" },
        { value: "extended", label: "Extended",
          note: "Higher-quality rewriting; its requests are processed by a provider in China.",
          badge: "Trusted by owner",
          hint: "Voxlin's developer uses Extended every day. It scored best in our tests. Standard stays the default, and you can switch any time." }
    ]
    readonly property string normalised: selection === "extended" ? "extended" : "standard"

    Repeater {
        id: rows
        model: picker.options
        delegate: RadioOption {
            id: row
            required property var modelData
            group: rows
            isSelected: modelData.value === picker.normalised
            name: [modelData.label, modelData.note, modelData.badge].filter(t => t !== "").join(". ")
            focusRadius: Theme.radiusSmall
            focusInside: true
            onChosen: picker.selected(modelData.value)
            objectName: "option-" + modelData.value
            Layout.fillWidth: true
            implicitHeight: content.implicitHeight + 24

            Accessible.description: modelData.hint

            MouseArea {
                id: mouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: picker.selected(row.modelData.value)
            }

            RowLayout {
                id: content
                x: 14
                y: 12
                width: row.width - 28
                spacing: Theme.spacingM

                Item {
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                    Layout.alignment: Qt.AlignTop
                    Symbol {
                        anchors.centerIn: parent
                        anchors.verticalCenterOffset: 1
                        name: row.isSelected ? "largecircle.fill.circle" : "circle"
                        size: 15
                        color: row.isSelected ? Theme.accent : Theme.secondary
                        opacity: row.isSelected ? 1 : 0.75
                        Behavior on opacity {
                            SpringMotion { response: Theme.pop.response; dampingFraction: Theme.pop.dampingFraction }
                        }
                    }
                }
                ColumnLayout {
                    spacing: Theme.spacingXXS
                    Layout.fillWidth: true
                    RowLayout {
                        spacing: Theme.spacingM
                        Text {
                            text: row.modelData.label
                            color: Theme.primary
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontBody
                            font.weight: Font.Medium
                        }
                        Rectangle {
                            visible: row.modelData.badge !== ""
                            implicitWidth: badge.implicitWidth + 14
                            implicitHeight: badge.implicitHeight + 5
                            radius: height / 2
                            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.12)
                            RowLayout {
                                id: badge
                                anchors.centerIn: parent
                                spacing: 3
                                Symbol { name: "checkmark.seal.fill"; size: 9.5; color: Theme.accent }
                                Text {
                                    text: row.modelData.badge
                                    color: Theme.accent
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontCaption // 10.5: pixel sizes are whole
                                    font.weight: Font.DemiBold
                                }
                            }
                            ToolTip.visible: badgeMouse.containsMouse
                            ToolTip.text: row.modelData.hint
                            MouseArea {
                                id: badgeMouse
                                anchors.fill: parent
                                hoverEnabled: true
                                onClicked: picker.selected(row.modelData.value)
                            }
                        }
                        Item { Layout.fillWidth: true }
                    }
                    Text {
                        visible: row.modelData.note !== ""
                        text: row.modelData.note
                        color: Theme.secondary
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontFootnote // 11.5: pixel sizes are whole
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }
        }
    }
}
