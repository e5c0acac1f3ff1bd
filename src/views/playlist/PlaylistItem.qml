pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// A playlist tile, or the add tile when no playlist is given.
Item {
    id: tile

    property var playlist // a map with "id" and "title"; undefined for the add tile
    property bool selected: false
    // The keys are on this tile.
    property bool keyFocus: false
    readonly property bool hovered: hover.hovered

    signal tapped()

    height: 110
    activeFocusOnTab: true
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            tile.tapped()
            event.accepted = true
        }
    }

    Rectangle {
        anchors.centerIn: parent
        width: parent.width - 20
        FocusFrame { shown: tile.keyFocus || tile.activeFocus }
        height: Ui.isFullScreen(tile) ? 100 : 80
        radius: 6
        color: tile.hovered || tile.activeFocus ? Qt.rgba(1, 1, 1, 0.3) : Qt.rgba(0, 0, 0, 0.54)
        border.width: tile.selected ? 1 : 0
        border.color: "orange"

        Rectangle { // a faint white glow
            anchors.fill: parent
            anchors.margins: -2
            z: -1
            radius: 8
            color: "transparent"
            border.width: 2
            border.color: Qt.rgba(1, 1, 1, 0.08)
        }

        Row {
            visible: tile.playlist !== undefined
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 20
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            Text {
                width: parent.width - (mark.visible ? mark.width + 20 : 0)
                text: tile.playlist ? tile.playlist.title : ""
                textFormat: Text.PlainText
                font.family: AppFonts.family
                font.pixelSize: 18
                font.weight: AppFonts.fontWeightMedium
                font.letterSpacing: 0.8
                color: "white"
                elide: Text.ElideRight
                maximumLineCount: 1
                anchors.verticalCenter: parent.verticalCenter
            }
            Item { width: 10; height: 1; visible: mark.visible }
            Text {
                id: mark
                objectName: "selectedMark"
                visible: tile.selected
                text: "play_circle"
                textFormat: Text.PlainText
                font.family: AppFonts.iconFamily
                font.pixelSize: 30
                color: "#4caf50"
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        Row {
            visible: tile.playlist === undefined
            anchors.centerIn: parent
            spacing: 10
            Text {
                text: "add_circle"
                textFormat: Text.PlainText
                font.family: AppFonts.iconFamily
                font.pixelSize: 30
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: Ui.text("add_playlist", "Add Playlist")
                textFormat: Text.PlainText
                font: AppFonts.titleSmall
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    ClickArea { onClicked: tile.tapped() }
}
