pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// The chooser of hidden categories of one kind. Rows toggle their tick; OK stores the ticked ids and
// closes, Cancel closes without storing.
Item {
    id: chooser

    // "channel", "movie" or "series".
    required property string kind
    required property ContentBloc contentBloc
    required property LockedCategories lockedCategories
    // Set by the dialog that hosts this chooser.
    property var dialog
    readonly property LockCategoryController controller: chooserController

    LockCategoryController {
        id: chooserController
        kind: chooser.kind
        contentBloc: chooser.contentBloc
        lockedCategories: chooser.lockedCategories
    }

    ListView {
        id: list
        objectName: "lockCategoryList"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: buttons.top
        anchors.bottomMargin: 20
        clip: true
        model: chooserController
        // The keys: the dialog hands them to the list; Up and Down move the frame, Space or Enter toggle the
        // framed row, Tab goes on to Cancel and OK.
        activeFocusOnTab: true
        highlightMoveDuration: 0
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                if (currentIndex >= 0)
                    chooserController.toggle(currentIndex)
            } else if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
                currentIndex = Math.min(count - 1, Math.max(0, currentIndex + (event.key === Qt.Key_Down ? 1 : -1)))
            } else {
                event.accepted = false
                return
            }
            event.accepted = true
        }
        delegate: Item {
            id: row
            required property int index
            required property string categoryId
            required property string title
            required property bool ticked
            objectName: "lockRow:" + categoryId
            width: ListView.view.width
            height: 40

            Rectangle {
                anchors.fill: parent
                color: hover.hovered ? Qt.rgba(1, 1, 1, 0.10) : "transparent"
            }
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Text {
                    objectName: "lockTick"
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.ticked ? "check_box" : "check_box_outline_blank"
                    textFormat: Text.PlainText
                    font.family: AppFonts.iconFamily
                    font.pixelSize: 24
                    color: row.ticked ? AppColors.blueAccent : "white"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: row.width - 34
                    text: row.title
                    textFormat: Text.PlainText
                    font: AppFonts.bodyLarge
                    color: "white"
                    elide: Text.ElideRight
                }
            }
            FocusFrame { shown: list.activeFocus && row.index === list.currentIndex }
            HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
            ClickArea { onClicked: chooserController.toggle(row.index) }
        }
    }

    Row {
        id: buttons
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 30
        NormalBtn {
            objectName: "lockListCancel"
            width: 130
            height: 40
            fillColor: "black"
            title: Ui.text("cancel", "Cancel").toUpperCase()
            onClicked: if (chooser.dialog) chooser.dialog.close()
        }
        NormalBtn {
            objectName: "lockListOk"
            width: 130
            height: 40
            fillColor: "black"
            title: Ui.text("ok", "Ok").toUpperCase()
            onClicked: {
                chooserController.lock()
                if (chooser.dialog)
                    chooser.dialog.close()
            }
        }
    }
}
