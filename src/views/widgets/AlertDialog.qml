import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import Mirelo

// Modal: a white box 400 wide with a black title bar and a close button. A click outside or Escape closes it.
Popup {
    id: dialog

    property Component content
    property string title
    property real dialogHeight: 300

    // Set for a dialog opened through Ui, which exists only while it shows.
    property bool destroyOnClose: false
    onClosed: if (destroyOnClose) destroy()

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    width: 400
    height: dialogHeight
    padding: 0
    Overlay.modal: Rectangle { color: AppColors.barrier }
    background: Rectangle { color: "white"; radius: 8 }

    contentItem: Item {
        Rectangle {
            id: bar
            width: parent.width
            height: 40
            color: "black"
            radius: 8
            Rectangle { width: parent.width; height: 8; anchors.bottom: parent.bottom; color: "black" }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.leftMargin: 15
                text: dialog.title
                textFormat: Text.PlainText
                font: AppFonts.titleMedium
                color: "white"
            }
            Text {
                objectName: "closeButton"
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                anchors.rightMargin: 12
                text: "close"
                textFormat: Text.PlainText
                font.family: AppFonts.iconFamily
                font.pixelSize: 20
                color: "white"
                ClickArea { onClicked: dialog.close() }
            }
        }
        Loader {
            anchors.top: bar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 5
            anchors.rightMargin: 5
            anchors.bottomMargin: 15
            sourceComponent: dialog.content
            focus: true
            onLoaded: if (item.hasOwnProperty("dialog")) item.dialog = dialog
        }
    }
}
