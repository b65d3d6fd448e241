import QtQuick
import Voxlin.Ui

// The pages on screen, later ones above earlier ones: normally the selected section's alone,
// during a handover also the one leaving. A page keeps its place (and its state) for as long
// as it stays on screen.
Rectangle {
    id: area
    property MainNavigation navigation: null
    property var pages: null
    readonly property string section: navigation ? navigation.section : ""

    color: Theme.page
    clip: true

    readonly property var pageNames: ({
        home: "HomePage",
        dictation: "DictationPage",
        vocabulary: "VocabularyPage",
        writing: "WritingPage",
        exceptions: "ExceptionsPage",
        account: "AccountPage"
    })

    ListModel {
        id: shown
    }

    // Keeps the composed pages in step with the navigation without rebuilding those that stay.
    function sync() {
        const wanted = navigation ? navigation.onScreen : []
        for (let i = shown.count - 1; i >= 0; --i) {
            if (wanted.indexOf(shown.get(i).section) < 0)
                shown.remove(i)
        }
        for (let j = 0; j < wanted.length; ++j) {
            let at = -1
            for (let i = 0; i < shown.count; ++i) {
                if (shown.get(i).section === wanted[j])
                    at = i
            }
            if (at < 0)
                shown.insert(Math.min(j, shown.count), { section: wanted[j] })
            else if (at !== j)
                shown.move(at, j, 1)
        }
    }
    Connections {
        target: area.navigation
        function onOnScreenChanged() { area.sync() }
    }
    Component.onCompleted: sync()

    Repeater {
        model: shown
        StaggerRoot {
            id: pageRoot
            required property string section
            required property int index
            objectName: "page-" + section
            width: area.width
            height: area.height
            z: index
            leaving: section !== area.section
            enabled: section === area.section

            Loader {
                id: page
                Component.onCompleted: setSource(Qt.resolvedUrl("../pages/"
                                                 + area.pageNames[pageRoot.section] + ".qml"),
                                                 { model: area.pages ? area.pages[pageRoot.section] : null })
            }
            // Until a page exists, its title stands in for it.
            Text {
                anchors.centerIn: parent
                visible: page.status === Loader.Error || page.status === Loader.Null
                text: area.navigation ? area.navigation.titleOf(pageRoot.section) : ""
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontHeadline
                color: Theme.secondary
            }
        }
    }
}
