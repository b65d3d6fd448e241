import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Voxlin.Ui

// The home page's demonstration: a text field where the dictation gesture plays itself out,
// with the pill below it. `demo` is the card's model; `instructions` the sentence under the title.
Item {
    id: card
    property TryItCardModel demo
    property string instructions

    readonly property string step: demo ? demo.step : "idle"
    readonly property bool pillShown: step === "listening" || step === "working"

    Layout.fillWidth: true
    implicitWidth: column.implicitWidth + 36
    implicitHeight: column.implicitHeight + 36

    CardBackground { anchors.fill: parent; radius: Theme.radiusCard }
    Shape {
        id: wash
        // The card's corner, so that the wash covers the card exactly.
        readonly property real r: Theme.radiusCard
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0; y1: 0
                x2: card.width; y2: card.height
                GradientStop { position: 0; color: Qt.rgba(Theme.coral.r, Theme.coral.g, Theme.coral.b, 0.07) }
                GradientStop { position: 1; color: Qt.rgba(Theme.violet.r, Theme.violet.g, Theme.violet.b, 0.09) }
            }
            startX: wash.r; startY: 0
            PathLine { x: card.width - wash.r; y: 0 }
            PathArc { x: card.width; y: wash.r; radiusX: wash.r; radiusY: wash.r }
            PathLine { x: card.width; y: card.height - wash.r }
            PathArc { x: card.width - wash.r; y: card.height; radiusX: wash.r; radiusY: wash.r }
            PathLine { x: wash.r; y: card.height }
            PathArc { x: 0; y: card.height - wash.r; radiusX: wash.r; radiusY: wash.r }
            PathLine { x: 0; y: wash.r }
            PathArc { x: wash.r; y: 0; radiusX: wash.r; radiusY: wash.r }
        }
    }

    ColumnLayout {
        id: column
        x: 18
        y: 18
        width: card.width - 36
        spacing: 14

        RowLayout {
            spacing: Theme.spacingXL
            Layout.fillWidth: true
            Item {
                implicitWidth: 34
                implicitHeight: 34
                Layout.alignment: Qt.AlignTop
                BrandGradient { anchors.fill: parent; radius: Theme.radiusLarge }
                Symbol {
                    anchors.centerIn: parent
                    name: "waveform"
                    size: 18
                    weight: Font.DemiBold
                    color: Theme.inverse
                }
            }
            ColumnLayout {
                spacing: 3
                Layout.fillWidth: true
                Text {
                    text: "Try it now"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontHeadline
                    font.weight: Font.DemiBold
                    color: Theme.primary
                }
                Text {
                    text: card.instructions
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody
                    color: Theme.secondary
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }

        Rectangle {
            id: field
            objectName: "demoField"
            Layout.fillWidth: true
            implicitHeight: 40
            radius: Theme.radiusLarge
            color: Theme.surface
            border.width: 1.5
            border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.35)

            component Ease: NumberAnimation { duration: 250; easing.type: Easing.OutQuad }
            TextMetrics { id: metrics; font: sample.font; text: sample.text }

            Row {
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 1
                Text {
                    id: sample
                    readonly property bool typed: card.step === "typed"
                    anchors.verticalCenter: parent.verticalCenter
                    width: typed ? Math.min(metrics.advanceWidth + 1, field.width - 28) : 0
                    elide: Text.ElideRight
                    text: card.demo ? card.demo.sampleText : ""
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontCallout
                    color: Theme.primary
                    opacity: typed ? 1 : 0
                    transform: Translate {
                        y: sample.typed ? 0 : 6
                        Behavior on y { Ease {} }
                    }
                    Behavior on opacity { Ease {} }
                }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 1.5
                    height: 17
                    color: Theme.accent
                    opacity: card.pillShown || (card.demo && card.demo.caretOn) ? 1 : 0
                }
            }
        }

        Item {
            id: pillPlace
            Layout.fillWidth: true
            implicitHeight: pill.implicitHeight
            DemoPill {
                id: pill
                objectName: "demoPill"
                anchors.horizontalCenter: parent.horizontalCenter
                phase: card.step === "working" ? "working" : "listening"
                text: card.demo ? card.demo.workingText : ""
                promptMode: card.demo ? card.demo.promptMode : false
                transformOrigin: Item.Bottom
                opacity: 0
                scale: 0.4
                // No blur on the way in: the software renderer has no shader effects, and
                // loading them costs the whole program megabytes. Fade and scale carry it.
                transform: Translate { id: drop; y: 6 }
            }
            states: State {
                name: "shown"
                when: card.pillShown
                PropertyChanges { target: pill; opacity: 1; scale: 1 }
                PropertyChanges { target: drop; y: 0 }
            }
            transitions: [
                Transition {
                    to: "shown"
                    SpringMotion { properties: "opacity,scale,y"; response: 0.42; dampingFraction: 0.58 }
                },
                Transition {
                    from: "shown"
                    NumberAnimation { properties: "opacity,scale,y"; duration: 160; easing.type: Easing.InQuad }
                }
            ]
        }
    }
}
