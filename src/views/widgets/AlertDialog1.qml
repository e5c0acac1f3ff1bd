import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import Mirelo

// Modal: a dark box with a centred title, a white rule and the content. A click outside or Escape closes it.
Popup {
    id: dialog

    property Component content
    property string title
    property real dialogWidth: 400
    property real dialogHeight: 300
    property rect contentPadding: Qt.rect(15, 30, 15, 20) // left, top, right, bottom
    // What the opener hands to the content (read through the content's "dialog").
    property var payload

    // Set for a dialog opened through Ui, which exists only while it shows.
    property bool destroyOnClose: false
    onClosed: if (destroyOnClose) destroy()

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    width: dialogWidth
    height: dialogHeight
    padding: 0
    Overlay.modal: Rectangle { color: AppColors.barrier }
    background: Rectangle { color: AppColors.darkGrey }

    contentItem: Column {
        Text {
            width: parent.width
            height: 50
            text: dialog.title
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.family: AppFonts.family
            font.pixelSize: 20
            font.weight: AppFonts.fontWeightBold
            color: "white"
        }
        Rectangle { width: parent.width; height: 1.5; color: "white" }
        // The column places its children itself: the top padding is a spacer, not the loader's y.
        Item { width: 1; height: dialog.contentPadding.y }
        Loader {
            id: body
            x: dialog.contentPadding.x
            width: parent.width - dialog.contentPadding.x - dialog.contentPadding.width
            height: dialog.height - 51.5 - dialog.contentPadding.y - dialog.contentPadding.height
            sourceComponent: dialog.content
            focus: true
            // Content that declares "property var dialog" receives this popup, to close it.
            onLoaded: if (item.hasOwnProperty("dialog")) item.dialog = dialog
        }
    }
}
