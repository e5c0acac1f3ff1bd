import QtQuick
import Mirelo

// Every programme of a channel's guide, with a heading wherever the local day changes; the programme on air
// is highlighted and, when far down, scrolled near the top once laid out.
// (No "pragma ComponentBehavior: Bound": Qt 6.4 hands a section heading its text only as the context
// property "section".)
ListView {
    id: list
    objectName: "programList"

    required property ProgramListModel programs
    signal chosen(int index)

    model: programs
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    section.property: "day"
    section.delegate: Item {
        width: list.width
        height: dayText.implicitHeight + 25
        Text {
            id: dayText
            objectName: "dayHeading"
            x: 5
            y: 20
            text: section
            textFormat: Text.PlainText
            font: AppFonts.headlineSmall
            color: "white"
        }
    }
    delegate: ProgramItem {
        required property int index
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
