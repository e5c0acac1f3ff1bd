pragma ComponentBehavior: Bound
import QtQuick
import Mirelo
import Mirelo.Player

// Position at the left and length at the right, in whole seconds, redrawn every second.
Item {
    id: indicator
    required property MpvPlayer player
    property int position: 0
    property int duration: 0

    implicitHeight: positionText.implicitHeight

    function refresh() {
        position = player ? Math.floor(player.position) : 0
        duration = player ? Math.floor(player.duration) : 0
    }
    Component.onCompleted: refresh()

    Timer {
        interval: 1000
        repeat: true
        running: true
        onTriggered: indicator.refresh()
    }
    Text {
        id: positionText
        objectName: "positionText"
        anchors.left: parent.left
        text: Util.getTimeStrFromSeconds(indicator.position)
        textFormat: Text.PlainText
        font.pixelSize: 20
        color: "white"
    }
    Text {
        objectName: "durationText"
        anchors.right: parent.right
        text: Util.getTimeStrFromSeconds(indicator.duration)
        textFormat: Text.PlainText
        font.pixelSize: 20
        color: "white"
    }
}
