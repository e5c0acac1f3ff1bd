pragma ComponentBehavior: Bound

import QtQuick
import Mirelo.Player

// A player and its picture, on white so that the picture's own black bars show.
Rectangle {
    width: 640
    height: 480
    color: "white"

    property alias player: player
    property alias video: video

    MpvPlayer {
        id: player
        audioOutput: false
    }

    MpvVideoItem {
        id: video
        anchors.fill: parent
        player: player
    }
}
