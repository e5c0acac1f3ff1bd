pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// One category row of a browser: title, item count and, for live TV, an arrow. An adult category asks for
// the PIN on every click before `tapped` is emitted.
FocusScope {
    id: item

    required property string categoryId
    required property string title
    required property int count
    required property bool adult
    // "channel", "movie" or "series".
    required property string kind
    required property bool selected
    // The keys are on this row.
    property bool keyFocus: false
    readonly property bool hovered: hover.hovered
    readonly property bool live: kind === "channel"
    // The program's own rows are named in the chosen language, also after a language change.
    readonly property var ownRows: ({
        "continue-watching": ["continue_watching", "Continue Watching"],
        "recent": ["recently_viewed", "Recently Viewed"],
        "favorites": ["favorites", "Favorites"],
        "all": ["all", "ALL"]
    })
    readonly property string shownTitle: {
        const own = ownRows[categoryId]
        return own ? (Util.words[own[0]] ?? own[1]) : title
    }

    signal tapped()

    function activate() {
        if (adult)
            Ui.showLockAlert(item, () => item.tapped())
        else
            item.tapped()
    }

    implicitHeight: 50 + 6
    activeFocusOnTab: true
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            item.activate()
            event.accepted = true
        }
    }

    // Live TV rows are rounded all round; the other browsers' rows only on the right, where the row meets
    // the grid. Qt 6.4 has no per-corner radius, so the left corners are cut off by clipping a wider box.
    Item {
        id: frame
        anchors.fill: parent
        anchors.topMargin: 3
        anchors.bottomMargin: 3
        clip: !item.live

        Rectangle {
            objectName: "categoryBox"
            x: item.live ? 0 : -radius
            width: parent.width - x
            height: parent.height
            radius: 6
            color: Qt.rgba(1, 1, 1, item.hovered || item.activeFocus ? 0.24 : 0.10)
            border.width: item.selected ? 1.5 : 0
            border.color: "#8bc34a"
        }
        // The frame's left edge, which the clipping cut off.
        Rectangle {
            visible: item.selected && !item.live
            width: 1.5
            height: parent.height
            color: "#8bc34a"
        }

        Text {
            objectName: "categoryTitle"
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.right: countText.left
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            text: item.shownTitle
            textFormat: Text.PlainText
            font: AppFonts.bodyMedium
            color: "white"
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Text {
            id: countText
            objectName: "categoryCount"
            anchors.right: arrow.visible ? arrow.left : parent.right
            anchors.rightMargin: arrow.visible ? 4 : 20
            anchors.verticalCenter: parent.verticalCenter
            text: item.count
            textFormat: Text.PlainText
            font: AppFonts.bodyMedium
            color: "white"
        }
        Text {
            id: arrow
            visible: item.live
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            text: "chevron_right"
            textFormat: Text.PlainText
            font.family: AppFonts.iconFamily
            font.pixelSize: 25
            color: "white"
        }
    }

    FocusFrame {
        anchors.topMargin: 1
        anchors.bottomMargin: 1
        shown: item.keyFocus || item.activeFocus
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    ClickArea { onClicked: item.activate() }
}
