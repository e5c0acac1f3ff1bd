pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// The season's episodes in a row over the bottom of the picture. Reports the chosen index, or -1 to close.
FocusScope {
    id: strip
    objectName: "episodStrip"

    // [{id, title, icon}] and the episodes state's selected index.
    property var episods: []
    property int stateSelectedIndex: -1
    property int selectedIndex: -1
    readonly property bool large: Ui.isFullScreen(strip)

    signal chosen(int index)

    height: large ? 260 : 240

    function episodscrollMove(index) {
        if (index !== undefined)
            selectedIndex = index
        if (selectedIndex > 2)
            scrollTo(selectedIndex - 2)
    }
    function scrollTo(first) {
        scroll.to = Math.max(0, Math.min(first * (row.itemWidth + row.spacing), row.contentWidth - row.width))
        scroll.restart()
    }
    function selectEpisod(index) {
        selectedIndex = index
        chosen(index)
    }

    Component.onCompleted: Qt.callLater(() => {
        strip.selectedIndex = strip.stateSelectedIndex
        if (strip.selectedIndex > 5)
            strip.scrollTo(strip.selectedIndex - 2)
    })
    onActiveFocusChanged: if (activeFocus) episodscrollMove()

    Keys.onPressed: (event) => {
        switch (event.key) {
        case Qt.Key_Escape:
            strip.chosen(-1)
            break
        case Qt.Key_Return:
        case Qt.Key_Enter:
            strip.chosen(strip.selectedIndex)
            break
        case Qt.Key_Right:
            if (strip.selectedIndex < strip.episods.length - 1)
                strip.episodscrollMove(strip.selectedIndex + 1)
            break
        case Qt.Key_Left:
            if (strip.selectedIndex > 0)
                strip.episodscrollMove(strip.selectedIndex - 1)
            break
        default:
            return
        }
        event.accepted = true
    }

    Rectangle { anchors.fill: parent; color: Qt.rgba(0, 0, 0, 0.6) }

    ListView {
        id: row
        objectName: "episodRow"
        readonly property real itemWidth: (strip.large ? 200 : 180) + 10
        anchors.top: parent.top
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        height: (strip.large ? 180 : 110) + 10 + (strip.large ? 60 : 50)
        orientation: ListView.Horizontal
        spacing: 0
        clip: true
        model: strip.episods
        delegate: PlayerEpisodItem {
            id: episod
            large: strip.large
            selected: episod.index === strip.selectedIndex
            onTapped: strip.selectEpisod(episod.index)
        }
        NumberAnimation on contentX {
            id: scroll
            running: false
            duration: 300
            easing.type: Easing.InOutQuad
        }
    }

    IconBtn {
        objectName: "closeEpisods"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        icon: "keyboard_arrow_down"
        onClicked: strip.chosen(-1)
    }
}
