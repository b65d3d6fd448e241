import QtQuick
import Voxlin.Ui

// The column of sections beside the pages: the application's name, one button per section
// and the account chip at the foot. Its elements enter one after another.
StaggerRoot {
    id: sidebar
    property MainNavigation navigation: null
    property Profile profile: null
    property WindowMenu menu: null
    readonly property string section: navigation ? navigation.section : ""
    readonly property bool animated: navigation ? navigation.animated : false

    implicitWidth: 220
    leaving: false

    Item {
        Column {
            id: entries
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: Theme.spacingL
            anchors.rightMargin: Theme.spacingL
            anchors.topMargin: Theme.spacingS
            spacing: Theme.spacingXXS

            Staggered {
                place: 0
                width: parent.width
                height: 28 + 16
                Item {
                    Row {
                        x: 6
                        spacing: 9
                        Image {
                            width: 28
                            height: 28
                            sourceSize: Qt.size(56, 56)
                            source: "qrc:/voxlin/icons/io.voxlin.Voxlin.svg"
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Voxlin"
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontHeadline
                            font.weight: Font.Bold
                            color: Theme.primary
                        }
                    }
                    WindowMenuButton {
                        objectName: "windowMenuButton"
                        anchors.right: parent.right
                        menu: sidebar.menu
                        visible: sidebar.menu !== null
                    }
                }
            }

            Repeater {
                model: sidebar.navigation ? sidebar.navigation.sidebarSections : []
                Staggered {
                    required property var modelData
                    required property int index
                    objectName: "sidebarButton-" + modelData.section
                    place: 0.6 * (index + 1)
                    width: entries.width
                    height: 32
                    SidebarButton {
                        title: modelData.title
                        icon: modelData.icon
                        selected: sidebar.section === modelData.section
                        animated: sidebar.animated
                        onClicked: sidebar.navigation.go(modelData.section)
                    }
                }
            }
        }

        Staggered {
            objectName: "accountChip"
            place: 4.6
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: Theme.spacingL
            anchors.rightMargin: Theme.spacingL
            anchors.bottomMargin: Theme.spacingL
            height: chip.implicitHeight
            AccountChip {
                id: chip
                profile: sidebar.profile
                selected: sidebar.section === "account"
                animated: sidebar.animated
                onClicked: sidebar.navigation.go("account")
            }
        }
    }
}
