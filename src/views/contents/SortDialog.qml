pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// The body of the browser's sort dialog: one row per sort option, the current one filled amber. The
// dialog's payload is the browser's controller.
ListView {
    id: list
    objectName: "sortDialog"

    // Set by the dialog that holds this body.
    property var dialog
    readonly property ContentScreenController controller: dialog ? dialog.payload : null

    width: 300
    height: 300
    spacing: 10
    interactive: false
    model: controller ? controller.sortLabels : []

    // A press between the options stops here too, not on the card under the dialog.
    MouseArea {
        parent: list
        anchors.fill: parent
        z: -1
    }

    function choose(index) {
        controller.setSort(index)
        dialog.close()
    }

    delegate: Item {
        id: row
        required property int index
        required property string modelData
        width: list.width
        height: 40
        NormalBtn {
            objectName: "sortOption" + row.index
            anchors.horizontalCenter: parent.horizontalCenter
            width: 250
            height: 40
            title: row.modelData
            fillColor: list.controller && list.controller.sortIndex === row.index ? AppColors.amber : "transparent"
            onClicked: list.choose(row.index)
        }
    }
}
