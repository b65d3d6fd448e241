import QtQuick
import QtQuick.Layouts
import Voxlin.Ui

// A titled card of rows with an optional footnote.
ColumnLayout {
    id: section
    property string title
    property string footer
    default property alias content: card.content

    Layout.fillWidth: true
    spacing: Theme.spacingM

    SectionTitle { text: section.title }
    Card { id: card; padding: 0 }
    Text {
        visible: section.footer !== ""
        text: section.footer
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontFootnote // 11.5: pixel sizes are whole
        color: Theme.secondary
        wrapMode: Text.Wrap
        leftPadding: Theme.spacingXS
        rightPadding: Theme.spacingXS
        Layout.fillWidth: true
    }
}
