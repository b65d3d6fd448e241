import QtQuick
import QtQuick.Templates as T
import Voxlin.Ui

// A white outlined face with the choice and a chevron; the list opens on a card of the theme's
// surface.
T.ComboBox {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)

    leftPadding: Theme.spacingL + (!control.mirrored || !indicator || !indicator.visible ? 0 : indicator.width + spacing)
    rightPadding: Theme.spacingL + (control.mirrored || !indicator || !indicator.visible ? 0 : indicator.width + spacing)
    topPadding: Theme.spacingXS
    bottomPadding: Theme.spacingXS
    spacing: Theme.spacingXS
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontBody

    delegate: ItemDelegate {
        id: row
        required property int index
        width: ListView.view ? ListView.view.width : row.implicitWidth
        text: control.textAt(row.index)
        font: control.font
        highlighted: control.highlightedIndex === row.index
        hoverEnabled: control.hoverEnabled
    }

    indicator: Symbol {
        x: control.mirrored ? Theme.spacingM : control.width - width - Theme.spacingM
        y: (control.height - height) / 2
        name: "chevron.up.chevron.down"
        size: 14
        color: Theme.secondary
    }

    // A text field, as the widest-text width policy measures only those.
    contentItem: T.TextField {
        padding: 0
        text: control.editable ? control.editText : control.displayText
        enabled: control.editable
        autoScroll: control.editable
        readOnly: control.down
        inputMethodHints: control.inputMethodHints
        validator: control.validator
        selectByMouse: control.selectTextByMouse
        font: control.font
        color: control.enabled ? Theme.primary : Theme.tertiary
        selectionColor: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.25)
        selectedTextColor: Theme.primary
        verticalAlignment: Text.AlignVCenter
        cursorDelegate: CaretKeeper {}
    }

    background: Rectangle {
        implicitWidth: 120
        implicitHeight: 28
        radius: Theme.radiusMedium
        color: Theme.surface
        border.width: 1
        border.color: Theme.outline

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.down ? Theme.line : control.hovered ? Theme.hoverWash : "transparent"
        }
        FocusRing {
            target: control
            cornerRadius: parent.radius
        }
    }

    popup: T.Popup {
        y: control.height + Theme.spacingXS
        width: control.width
        height: Math.min(contentItem.implicitHeight + topPadding + bottomPadding,
                         control.Window.height - topMargin - bottomMargin)
        topMargin: Theme.spacingS
        bottomMargin: Theme.spacingS
        padding: Theme.spacingXS

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.delegateModel
            currentIndex: control.highlightedIndex
            highlightRangeMode: ListView.ApplyRange
            highlightMoveDuration: 0
            boundsBehavior: Flickable.StopAtBounds

            T.ScrollBar.vertical: ScrollBar {}
        }

        background: Rectangle {
            radius: Theme.radiusMedium
            color: Theme.surface
            border.color: Theme.outline
        }
    }
}
