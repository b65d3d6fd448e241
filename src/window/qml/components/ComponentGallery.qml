import QtQuick
import QtQuick.Layouts
import Voxlin.Ui

// Every shared component on one page, for working on the look.
Rectangle {
    id: gallery
    color: Theme.page
    implicitWidth: 940
    implicitHeight: 680

    property bool soundsOn: true
    property string mode: "cleanup"
    property bool prompt: false
    property bool working: false

    StaggerRoot {
        anchors.fill: parent
        Page {
            title: "Components"
            subtitle: "The shared look of the main window."
            accessory: PillPicker {
                options: [{ value: "cleanup", label: "Cleanup" }, { value: "prompt", label: "Prompt" }]
                selection: gallery.mode
                onSelected: (value) => gallery.mode = value
            }

            SettingsSection {
                title: "Rows"
                footer: "Rows carry an icon tile, a title, an optional subtitle and a control."
                SettingRow {
                    icon: "option"; color: Theme.grey
                    title: "Hold to talk"
                    subtitle: "Hold Alt by itself, speak, then let go to insert the text."
                    Keycap { symbol: "Alt"; label: "Left" }
                }
                RowDivider { inset: 52 }
                SettingRow {
                    icon: "speaker.wave.2.fill"; color: Theme.pink
                    title: "Sounds"
                    subtitle: gallery.soundsOn ? "A soft sound when recording starts and stops." : "Silent."
                    BrandSwitch {
                        label: "Sounds"
                        checked: gallery.soundsOn
                        onToggled: (on) => gallery.soundsOn = on
                    }
                }
                RowDivider { inset: 52 }
                SettingRow {
                    icon: "globe"; color: Theme.cyan
                    title: "example.com"
                    SecondaryButton { text: "Remove"; destructive: true }
                }
            }

            Callout {
                icon: "tray.full"; color: Theme.accent
                title: "2 recordings are waiting"
                message: "They are transcribed as soon as the service answers."
                PrimaryButton { text: "Transcribe now" }
            }

            Callout {
                icon: "wifi.exclamationmark"; color: Theme.orange
                title: "Couldn't load your account"
                message: "The service did not answer."
                SecondaryButton { text: "Try again" }
            }

            Card {
                padding: Theme.spacingXXL
                RowLayout {
                    spacing: Theme.spacingXXL
                    DemoPill {
                        phase: gallery.working ? "working" : "listening"
                        text: "Polishing…"
                        promptMode: gallery.prompt
                    }
                    SecondaryButton { text: gallery.working ? "Listen" : "Work"; onClicked: gallery.working = !gallery.working }
                    SecondaryButton { text: gallery.prompt ? "Dictation" : "Prompt"; onClicked: gallery.prompt = !gallery.prompt }
                    PrimaryButton { text: "Disabled"; enabled: false }
                }
            }

            Card {
                padding: Theme.spacingXXL
                FlowLayout {
                    spacing: 7
                    Layout.fillWidth: true
                    Repeater {
                        model: ["Voxlin", "Kubernetes", "PostgreSQL", "Ada Lovelace", "Qt Quick",
                                "Inter", "Material", "GNOME", "X11", "PulseAudio", "QCoro"]
                        Keycap { required property string modelData; symbol: modelData }
                    }
                }
            }

            Card {
                padding: Theme.spacingXXL
                Flow {
                    spacing: Theme.spacingL
                    Layout.fillWidth: true
                    Repeater {
                        model: ["house.fill", "mic.fill", "mic.slash", "character.book.closed.fill",
                                "wand.and.stars", "hand.raised.fill", "person.crop.circle.fill",
                                "sparkles", "text.cursor", "checkmark.circle.fill", "tray.full",
                                "exclamationmark.triangle.fill", "globe", "timer", "power",
                                "shift.fill", "option", "waveform", "keyboard", "plus.circle.fill"]
                        IconTile { required property string modelData; symbol: modelData; color: Theme.accent }
                    }
                }
            }
        }
    }
}
