import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voxlin.Ui

// The chooser of installed applications, as a sheet over the window; several at once.
Sheet {
    id: sheet
    // An ApplicationChooser.
    property var chooser

    width: Math.min(460, parent ? parent.width - 40 : 460)
    height: Math.min(520, parent ? parent.height - 40 : 520)
    padding: 18
    visible: chooser ? chooser.open : false
    onClosed: if (chooser && chooser.open) chooser.cancel()

    contentItem: ColumnLayout {
        spacing: Theme.spacingXL

        Text {
            text: sheet.chooser ? sheet.chooser.message : ""
            color: Theme.primary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 30
            radius: 7
            color: Theme.well
            TextInput {
                id: filter
                objectName: "chooserFilter"
                activeFocusOnTab: true
                Accessible.name: "Search"
                anchors.fill: parent
                anchors.leftMargin: Theme.spacingL
                anchors.rightMargin: Theme.spacingL
                verticalAlignment: TextInput.AlignVCenter
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                color: Theme.primary
                selectByMouse: true
                focus: sheet.visible
                text: sheet.chooser ? sheet.chooser.filter : ""
                onTextEdited: sheet.chooser.filter = text
                cursorDelegate: CaretKeeper {}
                Text {
                    anchors.fill: parent
                    verticalAlignment: Text.AlignVCenter
                    visible: filter.text === ""
                    text: "Search"
                    color: Theme.tertiary
                    font: filter.font
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: Theme.radiusMedium
            color: Theme.well
            clip: true

            ListView {
                id: list
                objectName: "chooserList"
                anchors.fill: parent
                anchors.margins: Theme.spacingXS
                model: sheet.chooser ? sheet.chooser.applications : []
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                // One stop in the Tab order, at the current application: the arrows move
                // between applications, Space or Return picks the current one.
                activeFocusOnTab: true
                Accessible.role: Accessible.List
                Accessible.name: "Applications"
                Keys.onSpacePressed: toggleCurrent()
                Keys.onReturnPressed: toggleCurrent()
                Keys.onEnterPressed: toggleCurrent()
                function toggleCurrent() {
                    if (currentIndex >= 0 && currentIndex < count)
                        sheet.chooser.toggle(sheet.chooser.applications[currentIndex].id)
                }
                delegate: Rectangle {
                    id: entry
                    required property var modelData
                    readonly property bool picked: sheet.chooser.selectedIds.indexOf(modelData.id) >= 0
                    width: list.width
                    height: 40
                    radius: Theme.radiusSmall
                    color: picked ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.12) : "transparent"

                    Accessible.role: Accessible.CheckBox
                    Accessible.name: modelData.name
                    Accessible.checkable: true
                    Accessible.checked: picked
                    Accessible.onToggleAction: sheet.chooser.toggle(modelData.id)
                    Accessible.onPressAction: sheet.chooser.toggle(modelData.id)

                    FocusRing { inside: true; cornerRadius: Theme.radiusSmall }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: sheet.chooser.toggle(entry.modelData.id)
                    }
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: Theme.spacingL
                        anchors.rightMargin: Theme.spacingL
                        spacing: Theme.spacingL
                        Symbol {
                            name: entry.picked ? "checkmark.circle.fill" : "circle"
                            size: 16
                            color: entry.picked ? Theme.accent : Theme.secondary
                        }
                        Item {
                            Layout.preferredWidth: 24
                            Layout.preferredHeight: 24
                            Image {
                                id: icon
                                anchors.fill: parent
                                source: entry.modelData.iconSource
                                sourceSize: Qt.size(48, 48)
                                fillMode: Image.PreserveAspectFit
                                visible: status === Image.Ready
                            }
                            IconTile {
                                anchors.centerIn: parent
                                visible: !icon.visible
                                symbol: "app.dashed"
                                color: Theme.grey
                                size: 22
                            }
                        }
                        Text {
                            text: entry.modelData.name
                            color: Theme.primary
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontBody
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                    }
                }
            }
        }
        RowLayout {
            spacing: Theme.spacingL
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            SecondaryButton {
                text: "Cancel"
                onClicked: sheet.chooser.cancel()
            }
            PrimaryButton {
                objectName: "chooserAccept"
                text: sheet.chooser ? sheet.chooser.prompt : ""
                enabled: sheet.chooser ? sheet.chooser.selectedIds.length > 0 : false
                onClicked: sheet.chooser.accept()
            }
        }
    }
}
