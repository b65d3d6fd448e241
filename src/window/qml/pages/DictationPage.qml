import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voxlin.Ui

// How dictation starts (the hold delay), the spoken language, the sounds and opening at login.
Page {
    id: page
    property DictationPageModel model

    title: "Dictation"
    subtitle: "How Voxlin starts listening, and the language it hears."

    Component.onCompleted: if (model) model.appear()

    component Pop: SpringMotion { response: Theme.pop.response; dampingFraction: Theme.pop.dampingFraction }
    component Caption: Text {
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontCaption
        color: Theme.secondary
    }

    SettingsSection {
        title: "Shortcut"
        SettingRow {
            icon: "option"
            color: Theme.grey
            title: "Hold to talk"
            subtitle: page.model ? page.model.holdToTalkSubtitle : ""
            Keycap { symbol: page.model ? page.model.holdKeyLabel : "" }
        }
        RowDivider { inset: 52 }
        SettingRow {
            icon: "timer"
            color: Theme.orange
            title: "Start listening after"
            subtitle: page.model ? page.model.delaySubtitle : ""
            CrossFadeText {
                objectName: "delayLabel"
                width: implicitWidth
                tabularDigits: true
                springResponse: 0.2
                text: page.model ? page.model.holdDelayText : ""
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                font.weight: Font.DemiBold
                color: Theme.primary
            }
        }
        RowLayout {
            spacing: Theme.spacingL
            Layout.fillWidth: true
            Layout.leftMargin: 52
            Layout.rightMargin: 14
            Layout.bottomMargin: 14
            Caption { text: "Quicker" }
            Slider {
                id: slider
                objectName: "delaySlider"
                Accessible.name: "Start listening after"
                Layout.fillWidth: true
                from: page.model ? page.model.minimumHoldDelay : 0.15
                to: page.model ? page.model.maximumHoldDelay : 1
                onMoved: page.model.holdDelay = value
                Binding on value {
                    when: !slider.pressed
                    value: page.model ? page.model.holdDelay : 0.3
                }
            }
            Caption { text: "Fewer accidents" }
        }
    }

    SettingsSection {
        title: "Language"
        SettingRow {
            icon: "globe"
            color: Theme.blue
            title: "Spoken language"
            subtitle: page.model ? page.model.languageSubtitle : ""
            ComboBox {
                id: language
                objectName: "languagePicker"
                Accessible.name: "Spoken language"
                model: page.model ? page.model.languageOptions : []
                textRole: "label"
                valueRole: "value"
                implicitContentWidthPolicy: ComboBox.WidestText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                onActivated: index => page.model.languageCode = valueAt(index)
                // The arrows step over the separator, which the stock keys would land on.
                Keys.onUpPressed: step(-1)
                Keys.onDownPressed: step(1)
                function isSeparator(index) {
                    const option = page.model ? page.model.languageOptions[index] : undefined
                    return option !== undefined && option.separator === true
                }
                function step(delta) {
                    const from = popup.visible ? highlightedIndex : currentIndex
                    let to = from + delta
                    while (to >= 0 && to < count && isSeparator(to))
                        to += delta
                    if (to < 0 || to >= count)
                        return
                    if (!popup.visible) {
                        activated(to)
                        return
                    }
                    // The highlight moves one option at a time.
                    for (let at = from; at !== to; at += delta) {
                        if (delta > 0)
                            incrementCurrentIndex()
                        else
                            decrementCurrentIndex()
                    }
                }
                Binding on currentIndex {
                    value: language.count, language.indexOfValue(page.model ? page.model.languageCode : "")
                }
                delegate: ItemDelegate {
                    required property var modelData
                    required property int index
                    width: ListView.view ? ListView.view.width : implicitWidth
                    enabled: !modelData.separator
                    height: modelData.separator ? 9 : implicitHeight
                    highlighted: language.highlightedIndex === index
                    font: language.font
                    contentItem: Item {
                        implicitWidth: label.implicitWidth
                        implicitHeight: label.implicitHeight
                        Text {
                            id: label
                            visible: !modelData.separator
                            text: modelData.label
                            font: language.font
                            color: Theme.primary
                        }
                        Rectangle {
                            visible: modelData.separator
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            height: 1
                            color: Theme.line
                        }
                    }
                }
            }
        }
    }

    SettingsSection {
        title: "General"
        SettingRow {
            icon: "speaker.wave.2.fill"
            color: Theme.pink
            title: "Sounds"
            subtitle: "A soft sound when recording starts and stops."
            BrandSwitch {
                objectName: "soundsSwitch"
                label: "Sounds"
                checked: page.model ? page.model.playSounds : false
                onToggled: on => page.model.playSounds = on
            }
        }
        RowDivider { inset: 52 }
        SettingRow {
            icon: "power"
            color: Theme.green
            title: "Open at login"
            subtitle: "Start Voxlin when you log in, so it's always ready."
            BrandSwitch {
                objectName: "loginSwitch"
                label: "Open at login"
                checked: page.model ? page.model.launchAtLogin : false
                onToggled: on => page.model.launchAtLogin = on
            }
        }
        Item {
            id: noteRow
            objectName: "loginNote"
            readonly property string current: page.model ? page.model.loginItemNote : ""
            readonly property bool shown: current !== ""
            // Keeps the last note while the row fades out.
            property string note: current
            onCurrentChanged: if (current !== "") note = current
            Layout.fillWidth: true
            implicitHeight: shown || opacity > 0 ? noteLayout.implicitHeight + 12 : 0
            opacity: shown ? 1 : 0
            visible: implicitHeight > 0
            Behavior on opacity { Pop {} }
            RowLayout {
                id: noteLayout
                x: 52
                width: noteRow.width - 52 - 14
                spacing: Theme.spacingL
                Text {
                    text: noteRow.note
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontFootnote
                    color: Theme.orange
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                SecondaryButton {
                    objectName: "openLoginItems"
                    text: "Open Login Items"
                    onClicked: page.model.openLoginItems()
                }
            }
        }
    }
}
