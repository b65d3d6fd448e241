import QtQuick
import Voxlin.Ui

// A row of the set-up card: "Done" once the permission is there, else the button that fixes it.
SettingRow {
    id: row
    property bool done: false
    property string buttonText
    signal action()

    component Pop: SpringMotion { response: Theme.pop.response; dampingFraction: Theme.pop.dampingFraction }

    Item {
        implicitWidth: row.done ? doneLabel.implicitWidth : button.implicitWidth
        implicitHeight: Math.max(doneLabel.implicitHeight, button.implicitHeight)
        Behavior on implicitWidth { Pop {} }

        Row {
            id: doneLabel
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.spacingXS
            opacity: row.done ? 1 : 0
            scale: row.done ? 1 : 0.01
            visible: opacity > 0
            Behavior on opacity { Pop {} }
            Behavior on scale { Pop {} }
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: "checkmark.circle.fill"
                size: 12.5
                weight: Font.Medium
                color: Theme.green
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Done"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                font.weight: Font.Medium
                color: Theme.green
            }
        }
        PrimaryButton {
            id: button
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: row.buttonText
            opacity: row.done ? 0 : 1
            visible: opacity > 0
            Behavior on opacity { Pop {} }
            onClicked: row.action()
        }
    }
}
