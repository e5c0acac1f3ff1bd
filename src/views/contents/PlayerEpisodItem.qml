pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// One episode of the strip: its picture over a band with the title; amber frame when selected.
Item {
    id: item
    // One {id, title, icon} map of the strip's list, which no QML type describes.
    required property var modelData
    required property int index
    property bool large: false
    property bool selected: false
    signal tapped()

    objectName: "episodItem:" + index
    width: (large ? 200 : 180) + 10
    height: (large ? 180 : 110) + 10 + band.height

    Rectangle {
        anchors.fill: parent
        anchors.margins: hover.hovered ? 0 : 5
        color: "#202020"
        border.width: item.selected ? 2 : 0
        border.color: AppColors.amber
        Image {
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 2
            anchors.bottomMargin: band.height
            source: item.modelData.icon ? "image://picture/" + encodeURIComponent(item.modelData.icon) : ""
            asynchronous: true
            fillMode: Image.PreserveAspectCrop
        }
    }
    Text {
        id: band
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: item.large ? 60 : 50
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        elide: Text.ElideRight
        text: item.modelData.title
        textFormat: Text.PlainText
        font: AppFonts.bodyMedium
        color: "white"
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    ClickArea { onClicked: item.tapped() }
}
