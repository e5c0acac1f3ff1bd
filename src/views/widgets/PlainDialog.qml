import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import Mirelo

// Modal: a box of the given size and colour holding the content. A click outside or Escape closes it.
Popup {
    id: dialog

    property Component content
    property real dialogWidth: 300
    property real dialogHeight: 300
    property color boxColor: "transparent"
    property rect contentPadding: Qt.rect(0, 0, 0, 0) // left, top, right, bottom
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
    leftPadding: contentPadding.x
    topPadding: contentPadding.y
    rightPadding: contentPadding.width
    bottomPadding: contentPadding.height
    Overlay.modal: Rectangle { color: AppColors.barrier }
    background: Rectangle { color: dialog.boxColor }

    contentItem: Loader {
        sourceComponent: dialog.content
        focus: true
        // Content that declares "property var dialog" receives this popup, to close it; "payload" is
        // what the opener handed over.
        onLoaded: if (item.hasOwnProperty("dialog")) item.dialog = dialog
    }
}
