pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Mirelo

// The program's one window (the root of the screen tree). Start-up gives it its title, size and place
// before showing it. Pages live on one stack: the splash screen first, then the home page, which replaces
// it; the player, the detail and account pages are pushed over the home page and popped back to it.
Window {
    id: root

    required property LocalizationBloc localizationBloc
    required property ThemeBloc themeBloc
    required property PlayListBloc playListBloc
    required property EpisodsBloc episodsBloc
    required property UserBloc userBloc
    required property ContentBloc contentBloc
    required property LockedCategories lockedCategories
    required property PlaylistSession playlistSession
    required property string macAddress
    required property string deviceKey

    visible: false
    color: "black"

    StackView {
        id: stack
        objectName: "stack"
        anchors.fill: parent
        focus: true
        initialItem: splash
        Component.onCompleted: Navigator.stack = stack
        // Keys go to the page on top, also after the page above it is popped.
        onCurrentItemChanged: if (currentItem) currentItem.forceActiveFocus()

        function home() {
            const bottom = stack.get(0, StackView.DontLoad)
            return bottom && bottom.objectName === "homeScreen" ? bottom : null
        }
    }

    Component {
        id: splash
        SplashScreen {
            playlistSession: root.playlistSession
            macAddress: root.macAddress
            deviceKey: root.deviceKey
            themeBloc: root.themeBloc
        }
    }

    // The pages after the splash screen are compiled when first opened, so that the splash screen shows
    // without waiting for them. The home page's is compiled in the background once the splash screen is
    // up, while it waits for the portal and the catalogue.
    property Component homePage: null
    function page(path) { return Qt.resolvedUrl("../" + path) }
    function homeProperties() {
        return {
            playlistSession: root.playlistSession, localizationBloc: root.localizationBloc,
            themeBloc: root.themeBloc, playListBloc: root.playListBloc, episodsBloc: root.episodsBloc,
            userBloc: root.userBloc, contentBloc: root.contentBloc, lockedCategories: root.lockedCategories
        }
    }
    Timer {
        running: true
        interval: 0
        onTriggered: root.homePage = Qt.createComponent(root.page("home_screen/HomeScreen.qml"),
                                                        Component.Asynchronous)
    }

    Connections {
        target: Navigator
        function onHomeRequested() {
            if (stack.home())
                stack.pop(null)
            else
                stack.replace(null, root.homePage ?? root.page("home_screen/HomeScreen.qml"),
                              root.homeProperties())
        }
        function onPlayerRequested(kind, itemId) {
            stack.push(root.page("contents/PlayerScreen.qml"), {
                kind: kind, itemId: itemId, contentBloc: root.contentBloc, episodsBloc: root.episodsBloc
            })
        }
        function onContentDetailRequested(kind, contentId) {
            stack.push(root.page("contents/ContentDetailScreen.qml"), {
                kind: kind, contentId: contentId, contentBloc: root.contentBloc, episodsBloc: root.episodsBloc,
                themeBloc: root.themeBloc
            })
        }
        function onCatchUpPlayerRequested(channelId, programId) {
            stack.push(root.page("channels/CatchUpPlayerScreen.qml"), {
                channelId: channelId, programId: programId, contentBloc: root.contentBloc
            })
        }
        function onUserAccountRequested() {
            stack.push(root.page("setting/UserAccountScreen.qml"), { themeBloc: root.themeBloc })
        }
        function onHomeSectionRequested(section) {
            const page = stack.home()
            if (page)
                page.openSection(section)
        }
        function onPopRequested() {
            if (stack.depth > 1)
                stack.pop()
        }
    }

    Connections {
        target: root.playlistSession
        function onToast(message) { Ui.showToast(message) }
        // Stores found damaged at start-up are told once the window is there to show it.
        Component.onCompleted: Qt.callLater(() => root.playlistSession.reportRecoveredStores())
    }

    KeyHelp { id: keyHelp }
    // The key list, from any page; a text field keeps the "?" typed into it.
    Shortcut {
        sequences: ["F1", "?"]
        context: Qt.WindowShortcut
        onActivated: keyHelp.toggle()
    }

    ToastHost {}
}
