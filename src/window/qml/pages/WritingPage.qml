import QtQuick
import QtQuick.Layouts
import Voxlin.Ui

// The AI writing page: the rewriting settings, each beside a worked example.
Page {
    id: page
    property WritingPageModel model

    title: "AI writing"
    subtitle: "Let Voxlin tidy up what you say or type, or turn it into a prompt for an AI."

    SettingsSection {
        Layout.fillWidth: true
        title: "Cleanup"
        footer: "It never adds anything you didn't say. If cleanup fails, your words are inserted exactly as spoken."

        SettingRow {
            Layout.fillWidth: true
            icon: "wand.and.stars"
            color: Theme.purple
            title: "Clean up my writing"
            subtitle: "Removes filler words, fixes punctuation and applies your corrections as you go."
            BrandSwitch {
                objectName: "cleanupSwitch"
                label: "Clean up my writing"
                checked: page.model.cleanupEnabled
                onToggled: checked => page.model.cleanupEnabled = checked
            }
        }
        ExampleBox {
            objectName: "cleanupExample"
            said: "so um I think we should paint it green, no wait, make it yellow"
            result: page.model.cleanupEnabled ? "I think we should paint it yellow."
                                              : "So um, I think we should paint it green, no wait, make it yellow."
            resultLabel: page.model.cleanupEnabled ? "Voxlin writes" : "Voxlin writes, with cleanup off"
            tint: page.model.cleanupEnabled ? Theme.purple : Theme.secondary
        }
    }

    SettingsSection {
        Layout.fillWidth: true
        title: "Polishing model"
        footer: "Used whenever Voxlin rewrites: cleanup, prompt mode and polishing text you typed."

        CleanupModelPicker {
            objectName: "modelPicker"
            selection: page.model.cleanupModelChoice
            onSelected: value => page.model.cleanupModelChoice = value
        }
    }

    SettingsSection {
        Layout.fillWidth: true
        title: "Prompt mode"
        footer: "Prompt mode always uses AI, even when cleanup is off. It can reword and shorten, but never invents anything."

        SettingRow {
            Layout.fillWidth: true
            icon: "sparkles"
            color: Theme.blue
            title: "Turn speech into a prompt"
            subtitle: page.model.promptSubtitle
            Row {
                spacing: Theme.spacingXS
                Keycap { symbol: page.model.optionKey; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "+"
                    color: Theme.tertiary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontCaption
                    font.weight: Font.DemiBold
                }
                Keycap { symbol: page.model.shiftKey; anchors.verticalCenter: parent.verticalCenter }
            }
        }
        RowDivider { inset: 52; Layout.fillWidth: true }
        SettingRow {
            objectName: "shiftRow"
            Layout.fillWidth: true
            icon: "shift.fill"
            color: Theme.teal
            title: "Shift key"
            subtitle: page.model.shiftToggles ? "Each press of Shift switches prompt mode on or off."
                                              : "Prompt mode is on while you hold Shift down."
            PillPicker {
                options: [{ value: false, label: "Hold" }, { value: true, label: "Press to toggle" }]
                selection: page.model.shiftToggles
                onSelected: value => page.model.shiftToggles = value
            }
        }
        ExampleBox {
            said: "okay so can you look at this function and um figure out why it's so slow, I think it's maybe the loop"
            result: "Find out why this function is slow. I suspect the loop."
            resultLabel: "Your prompt"
            tint: Theme.blue
        }
    }

    SettingsSection {
        Layout.fillWidth: true
        title: "Text you typed"
        footer: page.model.polishFooter

        SettingRow {
            Layout.fillWidth: true
            icon: "text.cursor"
            color: Theme.purple
            title: "Polish selected text"
            subtitle: page.model.polishSubtitle
            Row {
                spacing: Theme.spacingL
                Keycap { symbol: page.model.controlKey; anchors.verticalCenter: parent.verticalCenter }
                BrandSwitch {
                    objectName: "polishSwitch"
                    label: "Polish selected text"
                    anchors.verticalCenter: parent.verticalCenter
                    checked: page.model.polishSelection
                    onToggled: checked => page.model.polishSelection = checked
                }
            }
        }
        ExampleBox {
            objectName: "polishExample"
            said: "ok so the meeting tmrw is moved to 3 i think?? no 4, bring teh slides and also remind vozu"
            result: "The meeting tomorrow is moved to 4. Bring the slides, and remind Vozu."
            saidLabel: "You type"
            resultLabel: "Voxlin rewrites it"
            tint: Theme.purple
            opacity: page.model.polishSelection ? 1 : 0.5
        }
    }
}
