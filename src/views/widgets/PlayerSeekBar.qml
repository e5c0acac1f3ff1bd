pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import Mirelo
import Mirelo.Player

// The player's seek bar: a thin line that thickens under the pointer, showing the played and the received
// part, with a small thumb. Seeks on click and drag.
Slider {
    id: bar
    required property MpvPlayer player

    readonly property real lineHeight: hovered || pressed ? PlayerTheme.seekLineHoverHeight
                                                          : PlayerTheme.seekLineHeight

    from: 0
    to: player && player.duration > 0 ? player.duration : 1
    enabled: player && player.duration > 0
    implicitHeight: PlayerTheme.seekHitHeight
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    onMoved: if (player) player.seek(value)

    Binding on value {
        when: !bar.pressed
        value: bar.player ? bar.player.position : 0
    }

    background: Rectangle {
        x: bar.leftPadding
        y: (bar.height - height) / 2
        width: bar.availableWidth
        height: bar.lineHeight
        radius: height / 2
        color: PlayerTheme.trackColor
        Rectangle {
            objectName: "bufferedPart"
            width: Math.min(1, bar.player ? bar.player.bufferedPosition / bar.to : 0) * parent.width
            height: parent.height
            radius: height / 2
            color: PlayerTheme.bufferedColor
        }
        Rectangle {
            width: bar.visualPosition * parent.width
            height: parent.height
            radius: height / 2
            color: PlayerTheme.playedColor
        }
    }
    handle: Rectangle {
        x: bar.leftPadding + bar.visualPosition * (bar.availableWidth - width)
        y: (bar.height - height) / 2
        width: PlayerTheme.seekThumbSize
        height: width
        radius: width / 2
        color: PlayerTheme.thumbColor
    }
}
