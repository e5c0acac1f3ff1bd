pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// Every programme of a channel's guide, with a heading wherever the local day changes; the programme on air
// is highlighted and, when far down, scrolled near the top once laid out. The keys start on the programme on
// air: Up/Down (and Page Up/Down, Home/End) move the frame, Enter chooses.
ListView {
    id: list
    objectName: "programList"

    required property ProgramListModel programs
    signal chosen(int index)

    model: programs
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    // The dialog hands its keys to the first item that takes Tab.
    activeFocusOnTab: true
    highlightMoveDuration: 0
    currentIndex: Math.max(0, programs.currentRow)
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            if (currentIndex >= 0)
                list.chosen(currentIndex)
            event.accepted = true
            return
        }
        const step = event.key === Qt.Key_Up ? -1 : event.key === Qt.Key_Down ? 1 : 0
        const row = step !== 0 ? Math.min(count - 1, Math.max(0, currentIndex + step))
                               : ListKeys.target(event.key, currentIndex, count, Math.floor(height / 40))
        if (row < 0) {
            event.accepted = false
            return
        }
        currentIndex = row
        positionViewAtIndex(row, ListView.Contain)
        event.accepted = true
    }
    section.property: "day"
    section.delegate: Qt.createComponent("DayHeading.qml")
    delegate: ProgramItem {
        id: row
        required property int index
        required property bool hasArchive
        playable: hasArchive
        width: list.width
        objectName: "programRow" + index
        onTapped: list.chosen(index)
        FocusFrame { shown: list.activeFocus && row.index === list.currentIndex; anchors.bottomMargin: 8 }
    }

    AfterLayout {
        onAfterFirstLayout: {
            if (list.programs.currentRow > 5)
                list.positionViewAtIndex(list.programs.currentRow - 3, ListView.Beginning)
        }
    }
}
