import QtQuick
import QtQuick.Window
import Mirelo

// The program's one window. Start-up gives it its title, size and place before showing it.
Window {
    id: root

    required property LocalizationBloc localizationBloc
    required property ThemeBloc themeBloc
    required property PlaylistRepository playlistRepository
    required property string macAddress
    required property string deviceKey

    visible: false
    color: "black"

    SplashScreen {
        anchors.fill: parent
        macAddress: root.macAddress
        deviceKey: root.deviceKey
        themeBloc: root.themeBloc
    }

    Connections {
        target: root.playlistRepository
        function onToast(message) { Ui.showToast(message) }
    }

    ToastHost {}
}
