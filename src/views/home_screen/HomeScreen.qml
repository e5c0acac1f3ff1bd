pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// The top bar with the logo and the five section buttons, and the body of the chosen section. It stays at
// the bottom of the window's page stack for the rest of the run; only the body changes.
FocusScope {
    id: home
    objectName: "homeScreen"

    required property PlaylistSession playlistSession
    required property LocalizationBloc localizationBloc
    required property ThemeBloc themeBloc
    required property PlayListBloc playListBloc
    required property EpisodsBloc episodsBloc
    required property UserBloc userBloc
    required property ContentBloc contentBloc
    // The hidden category ids, for the browsing sections.
    required property LockedCategories lockedCategories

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

    focus: true

    function onClick(index) {
        if (index < 0 || index >= sections.length)
            return
        selectedIndex = index
        contentBloc.clearSearchText()
        body.sourceComponent = bodies[index]
    }

    // Opens the section whose key is `key` ("playlist", ...).
    function openSection(key) {
        for (let i = 0; i < sections.length; ++i) {
            if (sections[i].key === key) {
                onClick(i)
                return
            }
        }
    }

    // Escape on the home page is not "leave": there is nothing below it. The section goes back to its
    // starting state (a section may offer resetSection() for its own selection) and the page stays.
    function resetSection() {
        contentBloc.clearSearchText()
        const section = body.item
        if (section && typeof section.resetSection === "function")
            section.resetSection()
    }
    // The section bar holds the keys: Left/Right move the frame, Enter opens the section, Down enters it.
    function focusSectionBar() {
        sectionBar.index = selectedIndex >= 0 ? selectedIndex : 0
        sectionBar.forceActiveFocus()
    }
    function enterSection() {
        const section = body.item
        if (section && typeof section.enterFromTop === "function")
            section.enterFromTop()
        else
            body.forceActiveFocus()
    }
    // Escape goes back one level: a section resets and hands the keys to the section bar; the page stays.
    Keys.onEscapePressed: {
        resetSection()
        focusSectionBar()
    }
    // Up from a list's first row (nothing above it took the key).
    Keys.onUpPressed: focusSectionBar()

    readonly property var bodies: [liveTv, movies, series, playlists, settings]
    Component {
        id: liveTv
        ChannelsScreen {
            contentBloc: home.contentBloc
            lockedCategories: home.lockedCategories
            onFullScreenRequested: (on) => home.fullScreen = on
        }
    }
    Component {
        id: movies
        ContentScreen {
            kind: "movie"
            contentBloc: home.contentBloc
            lockedCategories: home.lockedCategories
            controller: contentBrowser
        }
    }
    Component {
        id: series
        ContentScreen {
            kind: "series"
            contentBloc: home.contentBloc
            lockedCategories: home.lockedCategories
            controller: contentBrowser
        }
    }
    // The movie and series browsers' selections, kept while the home page lives.
    ContentScreenController {
        id: contentBrowser
        contentBloc: home.contentBloc
        lockedCategories: home.lockedCategories
    }
    Component {
        id: playlists
        PlaylistScreen {
            playListBloc: home.playListBloc
            playlistSession: home.playlistSession
        }
    }
    Component {
        id: settings
        SettingScreen {
            contentBloc: home.contentBloc
            lockedCategories: home.lockedCategories
            localizationBloc: home.localizationBloc
        }
    }

    BackgroundWidget {
        anchors.fill: parent
        theme: home.themeBloc.theme
    }

    Row {
        id: topBar
        objectName: "topBar"
        visible: !home.fullScreen
        x: 20
        y: home.fullScreen ? 0 : 20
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
            FocusScope {
                id: sectionBar
                objectName: "sectionBar"
                property int index: 0
                width: 0
                height: 0
                Keys.onPressed: (event) => {
                    switch (event.key) {
                    case Qt.Key_Left: index = Math.max(0, index - 1); break
                    case Qt.Key_Right: index = Math.min(home.sections.length - 1, index + 1); break
                    case Qt.Key_Return:
                    case Qt.Key_Enter:
                        home.onClick(index)
                        break
                    case Qt.Key_Down:
                        if (home.selectedIndex !== index)
                            home.onClick(index)
                        home.enterSection()
                        break
                    default:
                        event.accepted = false
                        return
                    }
                    event.accepted = true
                }
            }
            Repeater {
                model: home.sections
                Row {
                    id: slot
                    required property int index
                    // One {key, title} entry of the sections table, a JavaScript object.
                    required property var modelData
                    HomeIconBtn {
                        objectName: "section" + slot.index
                        // The table is read here, in the binding: a read inside Ui.text() is not tracked.
                        title: Util.words[slot.modelData.key] ?? slot.modelData.title
                        selected: home.selectedIndex === slot.index
                        onClicked: home.onClick(slot.index)
                        FocusFrame {
                            anchors.topMargin: 3
                            anchors.bottomMargin: 3
                            shown: sectionBar.activeFocus && sectionBar.index === slot.index
                        }
                    }
                    Item { width: 20; height: 1 }
                }
            }
        }
    }

    ComponentHost {
        id: body
        objectName: "body"
        anchors.top: topBar.bottom
        anchors.topMargin: home.fullScreen ? 0 : 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        focus: true
        sourceComponent: liveTv
    }
}
