pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// Every programme of a channel's guide, with a heading wherever the local day changes; the programme on air
// is highlighted and, when far down, scrolled near the top once laid out.
ListView {
    id: list
    objectName: "programList"

    required property ProgramListModel programs
    signal chosen(int index)

    model: programs
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    section.property: "day"
    section.delegate: Qt.createComponent("DayHeading.qml")
    delegate: ProgramItem {
        required property int index
        required property bool hasArchive
        playable: hasArchive
        width: list.width
        objectName: "programRow" + index
        onTapped: list.chosen(index)
    }

    AfterLayout {
        onAfterFirstLayout: {
            if (list.programs.currentRow > 5)
                list.positionViewAtIndex(list.programs.currentRow - 3, ListView.Beginning)
        }
    }
}
