pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// The channel number being typed, shown large in the corner until it is tuned.
Rectangle {
    id: badge
    objectName: "numberEntry"
    property string digits
    visible: digits !== ""
    width: label.implicitWidth + 40
    height: label.implicitHeight + 16
    radius: 8
    color: Qt.rgba(0, 0, 0, 0.8)
    border.width: 2
    border.color: AppColors.orangeAccent
    z: 100
    Text {
        id: label
        objectName: "numberEntryText"
        anchors.centerIn: parent
        text: badge.digits
        textFormat: Text.PlainText
        font.family: AppFonts.family
        font.pixelSize: 48
        font.weight: AppFonts.fontWeightBold
        color: "white"
    }
}
