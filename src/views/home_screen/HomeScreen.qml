import QtQuick
import Mirelo

// The top bar with the logo and the five section buttons, and the body of the chosen section.
BackgroundWidget {
    id: home

    property var blocs
    // −1: no section button is marked, although the live TV body shows.
    property int selectedIndex: -1
    // Set by the live TV player while it fills the window; hides the top bar.
    property bool fullScreen: false

    // Section index → word key and default title.
    readonly property var sections: [
        { key: "live_tv", title: "Live TV" },
        { key: "movies", title: "Movies" },
        { key: "series", title: "Series" },
        { key: "playlist", title: "Playlist" },
        { key: "settings", title: "Settings" },
    ]

    theme: blocs ? blocs.themeBloc.theme : "bg_black.jpg"

    function onClick(index) {
        if (index < 0 || index >= sections.length)
            return
        selectedIndex = index
        if (blocs && blocs.contentBloc)
            blocs.contentBloc.clearSearchText()
        body.sourceComponent = bodies[index]
    }

    readonly property var bodies: [liveTv, movies, series, playlists, settings]
    Component { id: liveTv; EmptySection { title: Ui.text("live_tv", "Live TV") } }
    Component { id: movies; EmptySection { title: Ui.text("movies", "Movies") } }
    Component { id: series; EmptySection { title: Ui.text("series", "Series") } }
    Component { id: playlists; PlaylistScreen { blocs: home.blocs } }
    Component { id: settings; EmptySection { title: Ui.text("settings", "Settings") } }

    Row {
        id: topBar
        objectName: "topBar"
        visible: !home.fullScreen
        x: 20
        y: 20
        width: home.width - 20
        height: visible ? 60 : 0

        Image {
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/assets/images/logo.png"
            width: 200
            fillMode: Image.PreserveAspectFit
        }
        Item {
            width: topBar.width - 200 - buttons.width
            height: 1
        }
        Row {
            id: buttons
            Repeater {
                model: home.sections
                Row {
                    id: slot
                    required property int index
                    required property var modelData
                    HomeIconBtn {
                        objectName: "section" + slot.index
                        title: Ui.text(slot.modelData.key, slot.modelData.title)
                        selected: home.selectedIndex === slot.index
                        onClicked: home.onClick(slot.index)
                    }
                    Item { width: 20; height: 1 }
                }
            }
        }
    }

    Loader {
        id: body
        objectName: "body"
        anchors.top: topBar.bottom
        anchors.topMargin: home.fullScreen ? 0 : 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        sourceComponent: liveTv
    }
}
