import QtQuick
import QtQuick.Window
import Mirelo

// The program's one window (the root of the screen tree). Start-up gives it its title, size and place
// before showing it. The splash screen gives way to the home screen when the playlist selection says so.
Window {
    id: root

    required property LocalizationBloc localizationBloc
    required property ThemeBloc themeBloc
    required property PlayListBloc playListBloc
    required property EpisodsBloc episodsBloc
    required property UserBloc userBloc
    required property ContentBloc contentBloc
    required property LockedCategories lockedCategories
    required property PlaylistRepository playlistRepository
    required property string macAddress
    required property string deviceKey

    // The state holders every screen receives.
    readonly property var blocs: ({
        localizationBloc: localizationBloc,
        themeBloc: themeBloc,
        playListBloc: playListBloc,
        episodsBloc: episodsBloc,
        userBloc: userBloc,
        contentBloc: contentBloc,
    })

    visible: false
    color: "black"

    Loader {
        id: screen
        objectName: "screen"
        anchors.fill: parent
        focus: true
        sourceComponent: splash
    }

    Component {
        id: splash
        SplashScreen {
            macAddress: root.macAddress
            deviceKey: root.deviceKey
            themeBloc: root.themeBloc
        }
    }

    Component {
        id: home
        HomeScreen {
            blocs: root.blocs
        }
    }

    // A language change rebuilds the home screen so that every text follows, keeping the open section.
    Connections {
        target: root.localizationBloc
        function onStateChanged() {
            if (screen.sourceComponent !== home)
                return
            const section = screen.item.selectedIndex
            screen.sourceComponent = undefined
            screen.sourceComponent = home
            if (section >= 0)
                screen.item.onClick(section)
        }
    }

    Connections {
        target: root.playlistRepository
        function onToast(message) { Ui.showToast(message) }
        function onHomeScreenRequested(showPlaylists) {
            screen.sourceComponent = home
            if (showPlaylists)
                screen.item.onClick(3)
        }
    }

    ToastHost {}
}
