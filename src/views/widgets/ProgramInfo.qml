pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// One programme of the live TV line: the "Live" badge while it is on air (and began today), its start time
// and its title.
Row {
    id: info
    // {title (Base64), startTime, stopTime} in seconds since the epoch, as text: a JavaScript object, or
    // null while there is no programme.
    required property var program

    readonly property bool live: program ? PlayerService.isLive(Number(program.startTime), Number(program.stopTime)) : false
    spacing: 0

    Rectangle {
        objectName: "liveBadge"
        visible: info.live
        width: 40
        height: 17
        radius: 4
        color: AppColors.red
        anchors.verticalCenter: parent.verticalCenter
        Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: Ui.text("live", "Live"); font.pixelSize: 10; color: "white" }
    }
    Item { visible: info.live; width: 5; height: 1 }
    Text {
        width: 80
        text: info.program ? Qt.formatTime(new Date(Number(info.program.startTime) * 1000), Util.getTimeFormat()) : ""
        textFormat: Text.PlainText
        font.pixelSize: 15
        color: "white"
        anchors.verticalCenter: parent.verticalCenter
    }
    Text {
        text: info.program ? Util.decodeBase64(info.program.title) : ""
        textFormat: Text.PlainText
        font.pixelSize: 17
        color: "white"
        elide: Text.ElideRight
        anchors.verticalCenter: parent.verticalCenter
    }
}
