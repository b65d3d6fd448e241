import QtQuick
import Voxlin.Ui

// The left side of the sign-in screen: what Voxlin does, in white on the drifting gradient.
// The texts come from the gate model, in this desktop's key names.
Item {
    id: panel
    property MainWindowModel gate: null
    property alias drifting: background.running

    clip: true

    DriftingGradient {
        id: background
        objectName: "driftingGradient"
        anchors.fill: parent
    }

    Column {
        id: intro
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 34
        anchors.rightMargin: 34
        anchors.topMargin: 44
        spacing: 14

        Staggered {
            place: 0.7
            width: 68
            height: 68
            Item {
                // A soft shadow of a few widening, fading layers.
                Repeater {
                    model: 4
                    Rectangle {
                        required property int index
                        x: -index * 2
                        y: 4 - index
                        width: 68 + index * 4
                        height: 68 + index * 4
                        radius: 16 + index * 2
                        color: Qt.alpha(Theme.shadow, 0.25 / (2 + index * 1.5))
                    }
                }
                Image {
                    anchors.fill: parent
                    sourceSize: Qt.size(136, 136)
                    source: "qrc:/voxlin/icons/io.voxlin.Voxlin.svg"
                }
            }
        }
        Staggered {
            place: 0.88
            width: intro.width
            Text {
                objectName: "welcome"
                text: panel.gate ? panel.gate.welcome : ""
                wrapMode: Text.WordWrap
                color: Theme.inverse
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontLargeTitle
                font.weight: Font.Bold
            }
        }
        Staggered {
            place: 1.2
            width: intro.width
            Text {
                objectName: "tagline"
                text: panel.gate ? panel.gate.tagline : ""
                wrapMode: Text.WordWrap
                lineHeight: 1.15
                color: Theme.inverse
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontCallout
            }
        }
    }

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 34
        anchors.rightMargin: 34
        anchors.bottomMargin: 30
        spacing: Theme.spacingXXL

        Repeater {
            model: panel.gate ? panel.gate.features : []
            Staggered {
                required property var modelData
                place: modelData.place
                width: parent.width
                Item {
                    implicitHeight: Math.max(tile.height, lines.implicitHeight)
                    IconTile {
                        id: tile
                        symbol: modelData.icon
                        color: Theme.inverseFill
                        size: 32
                    }
                    Column {
                        id: lines
                        anchors.left: tile.right
                        anchors.leftMargin: Theme.spacingXL
                        anchors.right: parent.right
                        anchors.verticalCenter: tile.verticalCenter
                        spacing: Theme.spacingXXS
                        Text {
                            objectName: "featureTitle"
                            width: parent.width
                            text: modelData.title
                            wrapMode: Text.WordWrap
                            color: Theme.inverse
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontCallout
                            font.weight: Font.DemiBold
                        }
                        Text {
                            objectName: "featureDetail"
                            width: parent.width
                            text: modelData.detail
                            wrapMode: Text.WordWrap
                            color: Theme.inverseSecondary
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontFootnote
                        }
                    }
                }
            }
        }
    }
}
