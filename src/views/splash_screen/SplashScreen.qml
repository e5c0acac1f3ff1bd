pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// Shown while the program reaches the device portal and loads the selected playlist.
BackgroundWidget {
    id: splash
    objectName: "splashScreen"

    // As stored by the last start, then as the portal gives them: a first start shows the identity the
    // user needs to add playlists on the portal's page.
    required property string macAddress
    required property string deviceKey
    required property ThemeBloc themeBloc
    required property PlaylistSession playlistSession

    SplashFlow {
        themeBloc: splash.themeBloc
        session: splash.playlistSession
        onHomeRequested: (section) => Navigator.openHomeSection(section)
        Component.onCompleted: start()
    }

    Connections {
        target: splash.playlistSession
        function onDeviceIdentified(macAddress, deviceKey) {
            splash.macAddress = macAddress
            splash.deviceKey = deviceKey
        }
    }

    useDefaultPicture: true

    Column {
        anchors.centerIn: parent
        spacing: 20
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/assets/images/logo.png"
            width: 250
            fillMode: Image.PreserveAspectFit
        }
        AnimatedImage {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/assets/images/loader3.gif"
            height: 50
            fillMode: Image.PreserveAspectFit
        }
    }

    Column {
        x: 20
        y: 30
        spacing: 10
        Text {
            objectName: "macAddressText"
            text: Ui.text("mac_address", "Mac Address:") + " " + splash.macAddress
            textFormat: Text.PlainText
            color: AppColors.amber
            font: AppFonts.bodyLarge
        }
        Text {
            objectName: "deviceKeyText"
            text: Ui.text("device_key", "Device Key:") + " " + splash.deviceKey
            textFormat: Text.PlainText
            color: AppColors.amber
            font: AppFonts.bodyLarge
        }
    }
}
