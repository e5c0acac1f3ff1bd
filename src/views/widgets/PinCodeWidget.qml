pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// The body of the PIN dialog: the PIN field, an error line and Cancel / OK. The right PIN closes the dialog
// and runs the action it was opened with (the dialog's payload), once.
Item {
    id: widget

    // Set by the dialog that hosts this body.
    property var dialog
    property bool error: false
    property bool accepted: false

    PinCheck { id: pinCheck }

    function checkPin() {
        if (accepted)
            return
        if (pinCheck.verify(field.text)) {
            accepted = true
            const action = dialog ? dialog.payload : undefined
            if (dialog)
                dialog.close()
            if (typeof action === "function")
                action()
        } else {
            field.text = ""
            error = true
            field.forceActiveFocus()
        }
    }

    Column {
        anchors.fill: parent
        spacing: 4

        LockInputWidget {
            id: field
            objectName: "pinField"
            width: parent.width
            active: true
            maxLength: pinCheck.maxLength
            onSubmitted: widget.checkPin()
        }

        Text {
            objectName: "pinError"
            width: parent.width
            height: 20
            verticalAlignment: Text.AlignVCenter
            text: widget.error ? Ui.text("wrong_pin", "Please Introduce Correct PIN") : ""
            textFormat: Text.PlainText
            font: AppFonts.bodyMedium
            color: AppColors.red
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 30
            NormalBtn {
                objectName: "pinCancel"
                width: 130
                height: 40
                fillColor: "black"
                title: Ui.text("cancel", "Cancel").toUpperCase()
                onClicked: if (widget.dialog) widget.dialog.close()
            }
            NormalBtn {
                objectName: "pinOk"
                width: 130
                height: 40
                fillColor: "black"
                title: Ui.text("ok", "Ok").toUpperCase()
                onClicked: widget.checkPin()
            }
        }
    }

    AfterLayout { onAfterFirstLayout: field.forceActiveFocus() }
}
