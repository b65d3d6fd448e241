import QtQuick
import Voxlin.Ui

// The signed-in user at the foot of the sidebar, the way into the account section.
Item {
    id: chip
    property Profile profile: null
    property bool selected: false
    property bool animated: true
    signal clicked()

    readonly property string displayName: profile && profile.displayName !== ""
                                          ? profile.displayName : "Your account"

    implicitWidth: 220
    implicitHeight: Math.max(avatar.height, texts.implicitHeight) + 14

    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: displayName
    Accessible.description: "Account"
    Accessible.onPressAction: chip.clicked()
    Keys.onSpacePressed: chip.clicked()
    Keys.onReturnPressed: chip.clicked()
    Keys.onEnterPressed: chip.clicked()

    SidebarHighlight {
        anchors.fill: parent
        selected: chip.selected
        hovering: mouse.containsMouse
        animated: chip.animated
    }

    Avatar {
        id: avatar
        objectName: "avatar"
        anchors.left: parent.left
        anchors.leftMargin: Theme.spacingM
        anchors.verticalCenter: parent.verticalCenter
        size: 28
        profile: chip.profile
    }
    Column {
        id: texts
        anchors.left: avatar.right
        anchors.leftMargin: 9
        anchors.right: chevron.left
        anchors.rightMargin: 9
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1

        Text {
            id: nameText
            objectName: "chipName"
            width: parent.width
            text: chip.displayName
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Theme.fontFamily
            // 12.5 points: pixel sizes are whole numbers, point sizes need not be.
            font.pointSize: Screen.logicalPixelDensity > 0 ? 12.5 * 72 / (Screen.logicalPixelDensity * 25.4) : 9.375
            font.weight: Font.DemiBold
            color: chip.selected ? Theme.accentInk : Theme.primary
        }
        Text {
            width: parent.width
            text: "Account"
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontCaption
            color: Theme.secondary
        }
    }
    Symbol {
        id: chevron
        anchors.right: parent.right
        anchors.rightMargin: Theme.spacingM
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron.right"
        size: 10
        weight: Font.Bold
        color: Theme.tertiary
    }

    FocusRing { cornerRadius: Theme.radiusLarge }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: chip.clicked()
    }
}
