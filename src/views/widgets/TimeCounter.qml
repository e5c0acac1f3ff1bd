pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// The present local time in the user's format, redrawn every second.
Text {
    id: counter
    property date now: new Date()
    text: Qt.formatTime(now, Util.getTimeFormat())
    textFormat: Text.PlainText
    font: AppFonts.titleMedium
    color: "white"
    Timer {
        interval: 1000
        repeat: true
        running: true
        onTriggered: counter.now = new Date()
    }
}
