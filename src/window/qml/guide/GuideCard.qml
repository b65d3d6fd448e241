import QtQuick
import Voxlin.Ui

// The guide's card: the icon tile to drag, what to do now, at most one link, and a close
// button. The window is the card grown by 36 on every side, room for its shadow and its pop.
Item {
    id: root
    width: 528
    height: 172

    required property GuideModel guide
    // What the icon's drag carries: the program's desktop entry or executable.
    property url dragUrl
    property url iconSource: "qrc:/voxlin/icons/io.voxlin.Voxlin.svg"

    signal close()
    signal reset()

    // GuideModel.Step
    readonly property int stepDrag: 0
    readonly property int stepConfirm: 2

    // The card as drawn now (pop included), for the window's shape.
    readonly property rect cardRect: {
        const w = card.width * card.scale;
        const h = card.height * card.scale;
        return Qt.rect(card.x + (card.width - w) / 2, card.y + (card.height - h) / 2 + card.rise,
                       w, h);
    }

    Item {
        id: card
        objectName: "guideCard"
        x: 36
        y: 36
        width: 456
        height: 100

        // Hidden pose: a little smaller, 12 below, transparent.
        property real rise: 12
        scale: 0.88
        opacity: 0
        transform: Translate { y: card.rise }
        states: State {
            name: "on"
            when: root.guide.visible
            PropertyChanges { target: card; scale: 1; opacity: 1; rise: 0 }
        }
        transitions: [
            Transition {
                to: "on"
                SpringMotion { properties: "scale,opacity,rise"; response: 0.42; dampingFraction: 0.68 }
            },
            Transition {
                to: ""
                NumberAnimation { properties: "scale,opacity,rise"; duration: 140; easing.type: Easing.InQuad }
            }
        ]

        // A soft shadow 8 below, drawn as fading rings (the renderer has no blur).
        Repeater {
            model: 4
            Rectangle {
                required property int index
                readonly property real spread: 3 * (index + 1)
                x: -spread
                y: 8 - spread
                width: card.width + 2 * spread
                height: card.height + 2 * spread
                radius: 14 + spread
                color: Theme.shadow
                opacity: 0.3 / (index + 2) / 2
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: 14
            color: Theme.surface
            border.width: 0.5
            border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.09)
        }

        DragTile {
            id: tile
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            guide: root.guide
            space: card
            dragUrl: root.dragUrl
            iconSource: root.iconSource
            shown: root.guide.showsTile
            cardShown: card.opacity > 0
        }

        Column {
            id: texts
            objectName: "texts"
            x: tile.shown ? tile.x + tile.width + 14 : 20
            width: closeButton.x - x - 6
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1
            Behavior on x { SpringMotion { response: 0.42; dampingFraction: 0.58 } }

            Text {
                objectName: "title"
                width: parent.width
                text: root.guide.title
                color: Theme.primary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontCallout
                font.weight: Font.Medium
                elide: Text.ElideRight
            }
            Repeater {
                model: root.guide.lines
                Text {
                    required property string modelData
                    objectName: "line"
                    width: texts.width
                    text: modelData
                    color: Theme.secondary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontFootnote
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
            Text {
                id: link
                objectName: "link"
                visible: text !== ""
                text: root.guide.link
                color: Theme.accent
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontFootnote
                font.underline: true
                topPadding: 3
                Accessible.role: Accessible.Link
                Accessible.name: text
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        if (root.guide.step === root.stepConfirm)
                            root.guide.step = root.stepDrag;
                        else
                            root.reset();
                    }
                }
            }
        }

        Item {
            id: closeButton
            objectName: "close"
            x: card.width - width - 8
            y: 8
            width: 22
            height: 22
            Accessible.role: Accessible.Button
            Accessible.name: "Close"
            Symbol {
                anchors.centerIn: parent
                name: "xmark"
                size: 11
                weight: Font.Medium
                color: closeArea.containsMouse ? Theme.primary : Theme.secondary
            }
            MouseArea {
                id: closeArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: root.close()
            }
        }
    }
}
