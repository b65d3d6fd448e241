import QtQuick
import Voxlin.Ui

// Shown while nobody is signed in: the brand panel beside the sign-in form.
StaggerRoot {
    id: screen
    property MainWindowModel gate: null
    property var flow: null
    property alias drifting: brand.drifting

    leaving: false
    // Each appearance counts; the next sign-in is recorded after it.
    Component.onCompleted: if (gate) gate.signInScreenAppeared()

    Item {
        BrandPanel {
            id: brand
            width: 340
            height: parent.height
            gate: screen.gate
        }
        Rectangle {
            anchors.left: brand.right
            anchors.right: parent.right
            height: parent.height
            color: Theme.surface

            Flickable {
                anchors.fill: parent
                contentWidth: width
                contentHeight: Math.max(height, form.height + 64)
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                Staggered {
                    id: form
                    place: 1.5
                    width: Math.min(440, parent.width - 48)
                    x: (parent.width - width) / 2
                    y: Math.max(32, (parent.height - height) / 2)
                    SignInView {
                        objectName: "signInView"
                        flow: screen.flow
                    }
                }
            }
        }
    }
}
