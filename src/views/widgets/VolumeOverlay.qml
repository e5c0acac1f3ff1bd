pragma ComponentBehavior: Bound
import QtQuick
import Mirelo
import Mirelo.Player

// The volume, shown for a moment whenever it changes (keys, the slider, media keys), not when a new player
// takes the saved volume.
Rectangle {
    id: overlay
    objectName: "volumeOverlay"

    required property MpvPlayer player
    property bool armed: false

    width: 200
    height: 56
    radius: 12
    color: Qt.rgba(0, 0, 0, 0.7)
    visible: false

    // The saved volume is given while the page is being built; only later changes are shown.
    Component.onCompleted: Qt.callLater(() => { overlay.armed = true })

    Connections {
        target: overlay.player
        function onVolumeChanged() {
            if (!overlay.armed)
                return
            overlay.visible = true
            hide.restart()
        }
    }
    Timer {
        id: hide
        interval: 1500
        onTriggered: overlay.visible = false
    }

    Row {
        anchors.centerIn: parent
        spacing: 12
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: !overlay.player || overlay.player.volume === 0 ? "volume_off" : "volume_up"
            textFormat: Text.PlainText
            font.family: AppFonts.iconFamily
            font.pixelSize: 32
            color: "white"
        }
        Text {
            objectName: "volumeOverlayText"
            anchors.verticalCenter: parent.verticalCenter
            text: overlay.player ? Math.round(overlay.player.volume) + " %" : ""
            textFormat: Text.PlainText
            font: AppFonts.titleLarge
            color: "white"
        }
    }
}
