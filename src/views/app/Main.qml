import QtQuick
import QtQuick.Window
import Mirelo

// The program's one window. Start-up gives it its title, size and place before showing it.
Window {
    id: root
    visible: false
    color: "#101014"

    SplashScreen {
        anchors.fill: parent
    }
}
