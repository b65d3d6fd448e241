import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voxlin.Ui

// The application's name, icon and version over the window.
Sheet {
    id: about
    property string version

    objectName: "aboutSheet"
    width: 260
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    contentItem: ColumnLayout {
        spacing: Theme.spacingS
        Image {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 64
            Layout.preferredHeight: 64
            sourceSize: Qt.size(128, 128)
            source: "qrc:/voxlin/icons/io.voxlin.Voxlin.svg"
        }
        Text {
            Layout.fillWidth: true
            text: "Voxlin"
            horizontalAlignment: Text.AlignHCenter
            color: Theme.primary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontHeadline
            font.weight: Font.Bold
        }
        Text {
            Layout.fillWidth: true
            text: about.version
            horizontalAlignment: Text.AlignHCenter
            color: Theme.secondary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
        }
        SecondaryButton {
            objectName: "closeAbout"
            focus: true
            text: "OK"
            fullWidth: true
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacingS
            onClicked: about.close()
        }
    }
}
