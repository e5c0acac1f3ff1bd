pragma Singleton
pragma ComponentBehavior: Bound
import QtQuick

// The look of the player's own elements, the same in the window and in full screen.
QtObject {
    readonly property real seekLineHeight: 3.2
    readonly property real seekLineHoverHeight: 5.6
    readonly property real seekHitHeight: 36
    readonly property real seekThumbSize: 12
    readonly property color playedColor: "white"
    readonly property color thumbColor: "white"
    readonly property color trackColor: Qt.rgba(1, 1, 1, 0.3)
    readonly property color bufferedColor: Qt.rgba(1, 1, 1, 0.5)

    // Subtitles: white text on black at 45 %.
    readonly property color subtitleBackground: Qt.rgba(0, 0, 0, 0.45)
}
