import QtQuick
import QtQuick.Layouts
import Voxlin.Ui
import "../components/Symbols.js" as Symbols

// The apps & websites page: where holding the hotkeys does nothing.
Page {
    id: page
    property ExceptionsPageModel model

    title: "Apps & websites"
    subtitle: model ? model.subtitle : ""
    Component.onDestruction: if (model) model.pageClosed()

    SettingsSection {
        Layout.fillWidth: true
        title: "Apps"

        GrowingRows {
            EmptyRow {
                objectName: "appsEmpty"
                visible: page.model.apps.length === 0
                text: "Voxlin works in every app."
            }
            Repeater {
                model: page.model.apps
                delegate: ColumnLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 0
                    AppRow {
                        app: modelData
                        onRemove: page.model.removeApp(modelData.id)
                    }
                    RowDivider { inset: 14; Layout.fillWidth: true }
                }
            }
        }
        Item {
            objectName: "addAppRow"
            Layout.fillWidth: true
            implicitHeight: addApp.implicitHeight + 22
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: "Add an app…"
            Accessible.onPressAction: page.model.addApps()
            Keys.onSpacePressed: page.model.addApps()
            Keys.onReturnPressed: page.model.addApps()
            Keys.onEnterPressed: page.model.addApps()
            FocusRing { inside: true; cornerRadius: Theme.radiusSmall }
            RowLayout {
                id: addApp
                objectName: "addApp"
                x: 14
                y: 11
                spacing: Theme.spacingS
                Symbol { name: "plus"; size: 13; weight: Font.Medium; color: Theme.accent }
                Text {
                    text: "Add an app…"
                    color: Theme.accent
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody
                    font.weight: Font.Medium
                }
            }
            MouseArea {
                width: addApp.width + 28
                height: parent.height
                cursorShape: Qt.PointingHandCursor
                onClicked: page.model.addApps()
            }
        }
    }

    SettingsSection {
        Layout.fillWidth: true
        title: "Websites"
        footer: "Only the website you're on is turned off, not the whole browser. A domain like "
                + page.model.exampleDomain + " also covers www." + page.model.exampleDomain + "."

        GrowingRows {
            EmptyRow {
                objectName: "sitesEmpty"
                visible: page.model.sites.length === 0
                text: "Voxlin works on every website."
            }
            Repeater {
                model: page.model.sites
                delegate: ColumnLayout {
                    required property string modelData
                    Layout.fillWidth: true
                    spacing: 0
                    SettingRow {
                        Layout.fillWidth: true
                        icon: "globe"
                        color: Theme.cyan
                        title: modelData
                        SecondaryButton {
                            objectName: "remove-" + modelData
                            text: "Remove"
                            accessibleName: "Remove " + modelData
                            onClicked: page.model.removeSite(modelData)
                        }
                    }
                    RowDivider { inset: 14; Layout.fillWidth: true }
                }
            }
        }
        Item {
            Layout.fillWidth: true
            implicitHeight: Math.max(44, entry.implicitHeight)
            RowLayout {
                id: entry
                x: 14
                width: parent.width - 28
                anchors.verticalCenter: parent.verticalCenter
                spacing: Theme.spacingL
                Symbol { name: "plus"; size: 13; weight: Font.Medium; color: Theme.accent }
                TextInput {
                    id: field
                    objectName: "siteField"
                    activeFocusOnTab: true
                    Accessible.name: "Add a website, like " + page.model.exampleDomain
                    Layout.fillWidth: true
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody
                    color: Theme.primary
                    selectByMouse: true
                    clip: true
                    text: page.model.siteDraft
                    onTextEdited: page.model.siteDraft = text
                    onAccepted: page.model.addSite()
                    cursorDelegate: CaretKeeper {}
                    Text {
                        anchors.fill: parent
                        visible: field.text === ""
                        text: "Add a website, like " + page.model.exampleDomain
                        color: Theme.tertiary
                        font: field.font
                    }
                }
                PrimaryButton {
                    objectName: "addSite"
                    readonly property bool shown: page.model.siteDraft !== ""
                    text: "Add"
                    opacity: shown ? 1 : 0
                    scale: shown ? 1 : 0.01
                    visible: opacity > 0
                    Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
                    Behavior on scale { NumberAnimation { duration: 200; easing.type: Easing.OutBack } }
                    onClicked: page.model.addSite()
                }
            }
        }
        Text {
            objectName: "siteProblem"
            visible: page.model.siteProblem !== ""
            text: page.model.siteProblem
            color: Theme.red
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontFootnote
            wrapMode: Text.Wrap
            leftPadding: 14
            rightPadding: 14
            bottomPadding: Theme.spacingL
            Layout.fillWidth: true
        }
    }

    Item {
        Layout.fillWidth: true
        implicitHeight: tip.implicitHeight
        RowLayout {
            id: tip
            x: 4
            width: parent.width - 8
            spacing: Theme.spacingL
            Symbol { name: "menubar.rectangle"; size: 15; color: Theme.accent; Layout.alignment: Qt.AlignTop }
            Text {
                Layout.fillWidth: true
                textFormat: Text.StyledText
                wrapMode: Text.Wrap
                color: Theme.secondary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontFootnote
                text: "<b>Quicker:</b> click the <font face=\"" + Theme.iconFamily + "\">" + Symbols.glyph("mic")
                      + "</font> Voxlin icon in the menu bar while you're in an app or on a website, and choose \u201cDisable in \u2026\u201d."
            }
        }
    }

    ApplicationChooserSheet {
        chooser: page.model.chooser
    }
}
