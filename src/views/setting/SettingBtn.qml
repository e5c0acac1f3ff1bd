pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// A settings tile: a symbol above a one-line title in a rounded box that lightens under the pointer.
Rectangle {
    id: tile

    required property string title
    // A symbol name of the icon font, e.g. "lock_open".
    required property string symbol
    // The window is taller than 720: larger symbol and title.
    property bool large: Ui.isFullScreen(tile)
    readonly property bool hovered: hover.containsMouse
    readonly property color foreground: hovered ? "white" : Qt.rgba(1, 1, 1, 0.6)

    signal clicked()

    height: 120
    radius: 8
    color: hovered ? Qt.rgba(1, 1, 1, 0.3) : AppColors.darkGrey
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: title

    Behavior on color { ColorAnimation { duration: 200 } }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            tile.clicked()
            event.accepted = true
        }
    }

    FocusFrame { shown: tile.activeFocus }

    // Symbol and title spread evenly over the height, inside 10 of inner space.
    Column {
        id: column
        x: 10
        y: 10
        width: tile.width - 20
        height: tile.height - 20
        readonly property real gap: (height - symbolText.height - titleText.height) / 3
        spacing: gap
        topPadding: gap

        Text {
            id: symbolText
            objectName: "tileSymbol"
            text: tile.symbol
            textFormat: Text.PlainText
            font.family: AppFonts.iconFamily
            font.pixelSize: tile.large ? 60 : 40
            color: tile.foreground
            Behavior on color { ColorAnimation { duration: 200 } }
        }
        Text {
            id: titleText
            objectName: "tileTitle"
            width: column.width
            text: tile.title
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            font.family: AppFonts.family
            font.pixelSize: tile.large ? 17 : 16
            font.weight: AppFonts.fontWeightMedium
            color: tile.foreground
            Behavior on color { ColorAnimation { duration: 200 } }
        }
    }

    // A mouse area rather than pointer handlers: handlers under a modal dialog still see its presses, and a
    // click that closes the dialog would then reach the tile below it.
    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.clicked()
    }
}
