import QtQuick
import QtQuick.Layouts
import Voxlin.Ui

// The first page after sign-in: greeting, readiness, set-up, saved recordings, the
// demonstration and the gestures.
Page {
    id: page
    property HomePageModel model

    title: model ? model.greeting : ""
    subtitle: model ? model.subtitle : ""
    accessory: ReadyBadge { ready: page.model ? page.model.ready : false }

    // The model's refresh and demonstration run while the page is on screen.
    OnScreen { id: onScreen; item: page }
    property bool appeared: false
    function follow() {
        if (!model || onScreen.shown === appeared)
            return
        appeared = onScreen.shown
        if (appeared)
            model.appear()
        else
            model.disappear()
    }
    Connections {
        target: onScreen
        function onShownChanged() { page.follow() }
    }
    Component.onCompleted: follow()
    Component.onDestruction: if (model && appeared) model.disappear()

    PageSection {
        objectName: "setupSection"
        shown: page.model ? !page.model.ready : false
        hiddenScale: 0.98
        ColumnLayout {
            spacing: Theme.spacingM
            SectionTitle { text: "Finish setting up" }
            Card {
                padding: 0
                SetupRow {
                    icon: "accessibility"
                    color: Theme.blue
                    title: "Accessibility"
                    subtitle: page.model ? page.model.accessibilitySubtitle : ""
                    done: page.model ? page.model.hasAccessibility : false
                    buttonText: "Open Settings"
                    onAction: page.model.fixAccessibility()
                }
                RowDivider { inset: 52 }
                SetupRow {
                    icon: "mic.fill"
                    color: Theme.red
                    title: "Microphone"
                    subtitle: page.model ? page.model.microphoneSubtitle : ""
                    done: page.model ? page.model.microphoneAuthorized : false
                    buttonText: page.model ? page.model.microphoneAction : ""
                    onAction: page.model.fixMicrophone()
                }
            }
        }
    }

    PageSection {
        objectName: "pendingSection"
        shown: page.model ? page.model.pending >= 1 || page.model.failed >= 1 : false
        Callout {
            id: pendingCallout
            readonly property bool waiting: page.model ? page.model.pending >= 1 : false
            icon: "tray.full"
            color: Theme.accent
            title: waiting ? page.model.pendingTitle : (page.model ? page.model.failedNote : "")
            message: (waiting ? "They couldn't be transcribed earlier. The text goes to your "
                                + "clipboard." : "")
                     + (waiting && page.model.failed >= 1 ? " " + page.model.failedNote : "")
            SecondaryButton {
                visible: pendingCallout.waiting
                text: "Transcribe now"
                onClicked: page.model.transcribeNow()
            }
        }
    }

    TryItCard {
        objectName: "tryItCard"
        demo: page.model ? page.model.tryIt : null
        instructions: page.model ? page.model.tryItText : ""
    }

    RowLayout {
        objectName: "firstTiles"
        spacing: Theme.spacingXL
        Repeater {
            model: page.model ? page.model.shortcuts.slice(0, 3) : []
            delegate: tileDelegate
        }
    }

    RowLayout {
        objectName: "secondTiles"
        spacing: Theme.spacingXL
        Repeater {
            model: page.model ? page.model.shortcuts.slice(3) : []
            delegate: tileDelegate
        }
    }

    PageSection {
        objectName: "accountSection"
        shown: page.model ? page.model.showsAccountError : false
        Callout {
            icon: "wifi.exclamationmark"
            color: Theme.orange
            title: "Couldn't load your account"
            message: page.model ? page.model.accountError : ""
            SecondaryButton {
                text: "Try again"
                onClicked: page.model.retryAccount()
            }
        }
    }

    Component {
        id: tileDelegate
        Staggered {
            required property var modelData
            place: modelData.place
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            ShortcutTile {
                keys: modelData.keys
                title: modelData.title
                text: modelData.text
                tint: modelData.tint === "blue" ? Theme.blue
                    : modelData.tint === "purple" ? Theme.purple : Theme.accent
                // Hovering the prompt tile previews prompt mode in the demonstration.
                onHoveredChanged: if (modelData.previewsPrompt) page.model.demoPrompt = hovered
            }
        }
    }
}
