pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// The question before a delete or a clear: the message, Cancel and the action's button, which holds the keys
// (Enter confirms, Escape cancels). The dialog's payload is {message, confirmText, action}.
Item {
    id: body
    objectName: "confirmBody"
    property var dialog
    readonly property var question: dialog ? dialog.payload : null

    Column {
        width: parent.width
        Text {
            objectName: "confirmMessage"
            width: parent.width
            text: body.question ? body.question.message : ""
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            font: AppFonts.bodyLarge
            color: "white"
        }
        Item { width: 1; height: 30 }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 30
            NormalBtn {
                objectName: "confirmCancel"
                width: 130
                height: 40
                fillColor: "black"
                title: Util.words["cancel"] ?? "Cancel"
                onClicked: body.dialog.close()
            }
            NormalBtn {
                objectName: "confirmAccept"
                readonly property bool isDefault: true
                width: 130
                height: 40
                fillColor: "black"
                title: body.question ? body.question.confirmText : ""
                onClicked: {
                    const action = body.question.action
                    body.dialog.close()
                    action()
                }
            }
        }
    }
}
