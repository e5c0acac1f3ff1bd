pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// A full-width row with a title and a check box; outlined in amber while ticked. White on dark panels; a
// light panel gives a dark `contentColor`.
FocusScope {
    id: item

    property string title
    property bool ticked: false
    property color contentColor: "white"
    readonly property bool hovered: hover.hovered

    signal tapped()

    implicitHeight: 50 + 6
    activeFocusOnTab: true
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            item.tapped()
            event.accepted = true
        }
    }

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 5
        anchors.rightMargin: 5
        anchors.topMargin: 3
        anchors.bottomMargin: 3
        color: Qt.rgba(item.contentColor.r, item.contentColor.g, item.contentColor.b,
                       item.hovered || item.activeFocus ? 0.24 : 0.10)
        border.width: item.ticked ? 1 : 0
        border.color: AppColors.amber

        Text {
            anchors.left: parent.left
            anchors.right: box.left
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            text: item.title
            textFormat: Text.PlainText
            font: AppFonts.bodyLarge
            color: item.contentColor
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            id: box
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            text: item.ticked ? "check_box" : "check_box_outline_blank"
            textFormat: Text.PlainText
            font.family: AppFonts.iconFamily
            font.pixelSize: 24
            color: item.ticked ? AppColors.blueAccent : item.contentColor
        }
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    ClickArea { onClicked: item.tapped() }
}
