import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voxlin.Ui

// The account page: who is signed in, loading and error states, sign-out after a question.
Page {
    id: page
    property AccountPageModel model

    title: "Account"
    Component.onCompleted: model.appeared()
    // The confirmation belongs to this page; it does not come back with the next visit.
    Component.onDestruction: if (model) model.cancelSignOut()

    Card {
        objectName: "profileCard"
        padding: Theme.spacingXXL
        Layout.fillWidth: true
        RowLayout {
            Layout.fillWidth: true
            spacing: 14
            Avatar {
                profile: page.model.profile
                size: 46
            }
            ColumnLayout {
                spacing: Theme.spacingXXS
                Layout.fillWidth: true
                Text {
                    objectName: "accountTitle"
                    text: page.model.title
                    color: Theme.primary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontHeadline
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Text {
                    objectName: "accountDetail"
                    visible: text !== ""
                    text: page.model.detail
                    color: Theme.secondary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody // 12.5: pixel sizes are whole
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
            SecondaryButton {
                objectName: "signOut"
                text: "Sign out"
                onClicked: page.model.requestSignOut()
            }
        }
    }

    PageSection {
        shown: page.model.showsError
        Callout {
            objectName: "errorCallout"
            icon: "exclamationmark.triangle.fill"
            color: Theme.red
            title: "Something went wrong"
            message: page.model.errorText
            SecondaryButton {
                text: "Try again"
                onClicked: page.model.tryAgain()
            }
        }
    }

    PageSection {
        shown: page.model.showsLoading
        LoadingCard {
            objectName: "loadingCard"
        }
    }

    Sheet {
        id: confirm
        objectName: "signOutDialog"
        width: 300
        padding: 20
        visible: page.model.confirmSignOut
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: page.model.cancelSignOut()

        contentItem: ColumnLayout {
            spacing: Theme.spacingL
            Text {
                text: "Sign out of Voxlin?"
                color: Theme.primary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontHeadline
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
            Text {
                text: "Dictation and polishing stop working until you sign in again."
                color: Theme.secondary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody // 12.5: pixel sizes are whole
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
            SecondaryButton {
                objectName: "confirmSignOut"
                text: "Sign Out"
                destructive: true
                fullWidth: true
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacingS
                onClicked: page.model.signOut()
            }
            // The keyboard starts on the choice that loses nothing.
            SecondaryButton {
                objectName: "cancelSignOut"
                focus: true
                text: "Cancel"
                fullWidth: true
                Layout.fillWidth: true
                onClicked: page.model.cancelSignOut()
            }
        }
    }
}
