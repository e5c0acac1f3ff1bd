pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// The change-PIN form: current PIN, new PIN and its confirmation. OK checks them and, once the portal has
// taken the new PIN, stores it and closes; Cancel closes and changes nothing.
Item {
    id: form

    // Set by the dialog that hosts this form.
    property var dialog
    readonly property SettingLockController controller: lockController

    SettingLockController {
        id: lockController
        onInvalid: (message) => Ui.showToast(message, 400, 30)
        onFailed: (message) => Ui.showToast(message, 400, 30)
        onChanged: (message) => {
            currentField.text = ""
            newField.text = ""
            confirmationField.text = ""
            if (form.dialog)
                form.dialog.close()
            Ui.showToast(message, 500)
        }
    }

    function changeLockCode() {
        lockController.changeLockCode(currentField.text, newField.text, confirmationField.text)
    }

    // One labelled row: the label right-aligned in a column 150 wide, 10 of space, the field 350 wide.
    component Input: Row {
        id: row
        required property string label
        default property alias field: slot.data
        spacing: 10
        Text {
            width: 150
            height: 45
            text: row.label
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            font: AppFonts.bodyLarge
            color: "white"
        }
        Item { id: slot; width: 350; height: 45 }
    }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 12

        Input {
            label: Ui.text("password", "Password").replace(/:/g, "") + ":"
            LockInputWidget {
                id: currentField
                objectName: "currentPin"
                anchors.fill: parent
                active: false
                valid: lockController.currentValid
                maxLength: lockController.currentPinLength
                onSubmitted: form.changeLockCode()
            }
        }
        Input {
            label: Ui.text("new_password", "Password") + ":"
            LockInputWidget {
                id: newField
                objectName: "newPin"
                anchors.fill: parent
                active: false
                valid: lockController.newValid
                onSubmitted: form.changeLockCode()
            }
        }
        Input {
            label: Ui.text("confirm_password", "Confirm Password") + ":"
            LockInputWidget {
                id: confirmationField
                objectName: "confirmPin"
                anchors.fill: parent
                active: false
                valid: lockController.confirmationValid
                onSubmitted: form.changeLockCode()
            }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 30
            Item { width: 160 - 30; height: 40 }
            NormalBtn {
                objectName: "lockOk"
                width: 130
                height: 40
                fillColor: "black"
                enabled: !lockController.busy
                title: Ui.text("ok", "OK")
                onClicked: form.changeLockCode()
            }
            NormalBtn {
                objectName: "lockCancel"
                width: 130
                height: 40
                fillColor: "black"
                title: Ui.text("cancel", "Cancel")
                onClicked: if (form.dialog) form.dialog.close()
            }
        }
    }
}
