import QtQuick
import QtQml.Models
import Voxlin.Ui

// The main window's root: the launch view while the sign-in client loads, the sign-in
// screen while nobody is signed in, else the sidebar beside the selected section's page.
// Between signed out and signed in the two fade over 0.35 s.
Item {
    id: root
    property MainNavigation navigation: null
    property MainWindowModel gate: null
    property Profile profile: null
    property var signIn: null
    property AccountStore account: null
    // The pages' models by section raw value (pages.home, pages.writing, …); may be missing.
    property var pages: null
    // False holds the brand panel's background still (pictures of the view).
    property bool drifting: true
    // The window's menu and keys; none in pictures of the view.
    property WindowMenu menu: null

    readonly property int gateState: gate ? gate.gate : MainWindowModel.Loading
    property int shownGate: MainWindowModel.Loading
    property bool fading: false

    implicitWidth: 940
    implicitHeight: 680

    // The fade runs only between signed out and signed in, never out of loading.
    function showGate(mayFade) {
        fading = mayFade && shownGate !== MainWindowModel.Loading
            && gateState !== MainWindowModel.Loading
        shownGate = gateState
        signInLayer.opacity = gateState === MainWindowModel.SignedOut ? 1 : 0
        splitLayer.opacity = gateState === MainWindowModel.SignedIn ? 1 : 0
    }
    onGateStateChanged: showGate(true)
    Component.onCompleted: showGate(false)

    // The application's keys work in every state of the window, signed in or not.
    Instantiator {
        model: root.menu ? root.menu.shortcuts : []
        delegate: Shortcut {
            required property MenuItemModel modelData
            sequence: modelData.shortcut
            context: Qt.WindowShortcut
            onActivated: modelData.trigger()
        }
    }
    Connections {
        target: root.menu
        function onWindowCommand(id) {
            const window = root.Window.window
            if (id === "about")
                about.open()
            else if (id === "minimize" && window)
                window.showMinimized()
            else if (id === "close" && window)
                window.close()
        }
    }
    AboutSheet {
        id: about
        version: root.menu ? root.menu.version : ""
    }

    LaunchView {
        objectName: "launchView"
        anchors.fill: parent
        visible: root.shownGate === MainWindowModel.Loading
    }

    Item {
        id: signInLayer
        objectName: "signedOutLayer"
        anchors.fill: parent
        opacity: 0
        visible: opacity > 0
        Behavior on opacity {
            enabled: root.fading
            NumberAnimation { duration: 350; easing.type: Easing.InOutQuad }
        }
        Loader {
            anchors.fill: parent
            active: signInLayer.visible
            sourceComponent: SignInScreen {
                objectName: "signInScreen"
                gate: root.gate
                flow: root.signIn
                drifting: root.drifting
            }
        }
    }

    Item {
        id: splitLayer
        objectName: "signedInLayer"
        anchors.fill: parent
        opacity: 0
        visible: opacity > 0
        Behavior on opacity {
            enabled: root.fading
            NumberAnimation { duration: 350; easing.type: Easing.InOutQuad }
        }
        Loader {
            anchors.fill: parent
            active: splitLayer.visible
            sourceComponent: Item {
                Rectangle {
                    id: sidebarColumn
                    width: 220
                    height: parent.height
                    color: Theme.sidebar
                    Sidebar {
                        objectName: "sidebar"
                        anchors.fill: parent
                        navigation: root.navigation
                        profile: root.profile
                        menu: root.menu
                    }
                    Rectangle {
                        anchors.right: parent.right
                        width: 1
                        height: parent.height
                        color: Theme.line
                    }
                }
                DetailArea {
                    objectName: "detailArea"
                    anchors.left: sidebarColumn.right
                    anchors.right: parent.right
                    height: parent.height
                    navigation: root.navigation
                    pages: root.pages
                }
            }
        }
    }
}
