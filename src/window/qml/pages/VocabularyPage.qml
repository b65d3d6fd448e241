import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voxlin.Ui

// The words and phrases the transcription should always spell the user's way.
Page {
    id: page
    property VocabularyPageModel model

    title: "Vocabulary"
    subtitle: "Names, brands and terms Voxlin should always spell exactly the way you do."


    component Pop: SpringMotion { response: Theme.pop.response; dampingFraction: Theme.pop.dampingFraction }
    component ListSpring: SpringMotion { response: 0.35; dampingFraction: 0.72 }

    Connections {
        target: page.model
        function onFocusEntryField() { entry.forceActiveFocus() }
    }

    // The chips on screen: the stored entries plus the ones still shrinking away. Kept in step
    // with the entries item by item, so a change animates only the chips it concerns.
    ListModel {
        id: chipList

        function indexOfWord(word) {
            for (let i = 0; i < count; ++i) {
                if (get(i).word === word && !get(i).leaving)
                    return i
            }
            return -1
        }
        function dropLeaving(word) {
            for (let i = count - 1; i >= 0; --i) {
                if (get(i).word === word && get(i).leaving)
                    remove(i)
            }
        }
        function sync() {
            const entries = page.model ? page.model.entries : []
            for (let i = 0; i < count; ++i) {
                if (!get(i).leaving && entries.indexOf(get(i).word) < 0)
                    setProperty(i, "leaving", true)
            }
            let after = -1
            for (const word of entries) {
                const at = indexOfWord(word)
                if (at < 0) {
                    insert(after + 1, { word: word, leaving: false })
                    after = after + 1
                } else if (at > after) {
                    after = at
                } else {
                    // The order changed elsewhere: start over without animation.
                    clear()
                    for (const w of entries)
                        append({ word: w, leaving: false })
                    return
                }
            }
        }
    }
    Connections {
        target: page.model
        function onEntriesChanged() { chipList.sync() }
    }
    Component.onCompleted: {
        chipList.sync()
        if (model) model.appear()
    }

    ColumnLayout {
        spacing: Theme.spacingM

        Card {
            padding: 0

            RowLayout {
                spacing: Theme.spacingL
                Layout.fillWidth: true
                Layout.leftMargin: 14
                Layout.rightMargin: 14
                Layout.topMargin: Theme.spacingXL
                Layout.bottomMargin: Theme.spacingXL
                Symbol {
                    name: "plus.circle.fill"
                    size: 16
                    color: Theme.accent
                }
                TextField {
                    id: entry
                    objectName: "entryField"
                    Layout.fillWidth: true
                    placeholderText: "Add a word or phrase, like a name or product"
                    Accessible.name: placeholderText
                    font.pixelSize: Theme.fontCallout
                    padding: 0
                    background: Item {}
                    text: page.model ? page.model.draft : ""
                    onTextEdited: page.model.draft = text
                    onAccepted: page.model.add()
                }
                PrimaryButton {
                    objectName: "addButton"
                    text: "Add"
                    enabled: page.model ? page.model.canAdd : false
                    onClicked: page.model.add()
                }
            }

            Item {
                id: problemRow
                objectName: "problemRow"
                readonly property string current: page.model ? page.model.problem : ""
                readonly property bool shown: current !== ""
                // Keeps the last message while it leaves.
                property string message: current
                onCurrentChanged: if (current !== "") message = current
                Layout.fillWidth: true
                implicitHeight: shown ? problemLine.implicitHeight + 10 : 0
                clip: true
                opacity: shown ? 1 : 0
                Behavior on opacity { Pop {} }
                Behavior on implicitHeight { Pop {} }
                Row {
                    id: problemLine
                    x: 14
                    width: problemRow.width - 28
                    spacing: 5
                    Symbol {
                        id: problemSymbol
                        name: "exclamationmark.circle.fill"
                        size: 12
                        color: Theme.red
                    }
                    Text {
                        width: parent.width - problemSymbol.width - 5
                        text: problemRow.message
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontFootnote
                        color: Theme.red
                        wrapMode: Text.Wrap
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.line
            }

            FlowLayout {
                id: chips
                objectName: "chips"
                // Also while the last chip shrinks away.
                visible: chipList.count > 0
                spacing: 7
                Layout.fillWidth: true
                Layout.margins: 14
                Behavior on implicitHeight { ListSpring {} }
                Repeater {
                    model: chipList
                    Staggered {
                        id: chipElement
                        required property string word
                        required property bool leaving
                        required property int index
                        place: 0.15 * index
                        WordChip {
                            text: word
                            leaving: chipElement.leaving
                            pops: page.model.justAdded.indexOf(word) >= 0
                            delay: page.model.chipDelay(word)
                            onRemove: page.model.remove(word)
                            onGone: chipList.dropLeaving(word)
                        }
                    }
                }
            }

            ColumnLayout {
                objectName: "emptyState"
                visible: opacity > 0
                opacity: page.model && page.model.count === 0 ? 1 : 0
                Behavior on opacity { ListSpring {} }
                spacing: Theme.spacingL
                Layout.fillWidth: true
                // Its centred lines would otherwise cap its width at the widest of them.
                Layout.maximumWidth: Number.POSITIVE_INFINITY
                Layout.topMargin: 34
                Layout.bottomMargin: 34
                IconTile {
                    objectName: "emptyIcon"
                    symbol: "character.book.closed.fill"
                    color: Theme.accent
                    size: 40
                    Layout.alignment: Qt.AlignHCenter
                }
                Text {
                    text: "No words yet"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontCallout
                    font.weight: Font.DemiBold
                    color: Theme.primary
                    Layout.alignment: Qt.AlignHCenter
                }
                Text {
                    text: "Add the names and terms you use often. You can paste several at once, separated by commas."
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody
                    color: Theme.secondary
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    Layout.alignment: Qt.AlignHCenter
                    Layout.maximumWidth: 340
                    Layout.fillWidth: true
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacingXS
            Layout.rightMargin: Theme.spacingXS
            spacing: Theme.spacingXL
            Text {
                text: "Up to 5 words each. Voxlin uses these to recognize what you say, not to replace words."
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontFootnote
                color: Theme.secondary
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            CrossFadeText {
                objectName: "countLabel"
                width: implicitWidth
                text: page.model ? page.model.count + " of " + page.model.limit : ""
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontFootnote
                color: Theme.secondary
            }
        }
    }
}
