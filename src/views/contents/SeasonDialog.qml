pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// The body of the detail screen's season dialog: one green button per season. The dialog's payload is the
// detail screen, whose selectSeason() takes the choice.
ListView {
    id: list
    objectName: "seasonDialog"

    // Set by the dialog that holds this body.
    property var dialog
    readonly property var detailScreen: dialog ? dialog.payload : null

    width: 300
    height: 300
    spacing: 15
    clip: true
    model: detailScreen ? detailScreen.controller.seasonTitles : []
    // Up and Down go from one season's button to the next; left to the list, they lost the focus frame.
    function focusRow(index) {
        if (index < 0 || index >= count)
            return
        positionViewAtIndex(index, ListView.Contain)
        const item = itemAtIndex(index)
        if (item)
            item.button.forceActiveFocus()
    }
    component SeasonRow: Item {
        property Item button
    }
    delegate: SeasonRow {
        id: row
        required property int index
        required property string modelData
        width: list.width
        height: 40
        button: option
        NormalBtn {
            id: option
            Keys.onUpPressed: list.focusRow(row.index - 1)
            Keys.onDownPressed: list.focusRow(row.index + 1)
            objectName: "seasonOption" + row.index
            anchors.horizontalCenter: parent.horizontalCenter
            width: 250
            height: 40
            title: row.modelData
            fillColor: "#4caf50"
            onClicked: {
                list.detailScreen.selectSeason(row.index)
                list.dialog.close()
            }
        }
    }
}
