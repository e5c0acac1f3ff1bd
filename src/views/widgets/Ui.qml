pragma Singleton
pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// Toasts, the dialogs and small window helpers shared by every screen.
QtObject {
    id: ui

    // The text of word `key` in the selected language, or `defaultText`. Bindings that use it follow a
    // language change.
    function text(key, defaultText) {
        const word = Util.words[key]
        return word === undefined ? defaultText : word
    }

    // Received by the ToastHost of the window.
    signal toastRequested(string text, real width, real bottomPadding)

    // A short message for one second, `width` wide and centred; its lower edge `bottomPadding` above the
    // window's bottom, or about the middle of the window when no padding is given (negative).
    function showToast(text, width, bottomPadding) {
        toastRequested(text, width === undefined ? 300 : width, bottomPadding === undefined ? -1 : bottomPadding)
    }

    function copyToClipboard(text) {
        Clipboard.setText(text)
    }

    // True when the window is taller than the 720 it opens with; screens then use larger type.
    function isFullScreen(item) {
        return item && item.Window.window ? item.Window.height > 720 : false
    }

    // Asks for the parental PIN; `action` runs once, after the right PIN. Asked on every call: nothing is
    // remembered.
    function showLockAlert(context, action) {
        const title = text("parent_control", "Parent control").replace(/:/g, "").toUpperCase()
        return openDialog(context, {
            look: AppDialog.Titled, content: Qt.createComponent("PinCodeWidget.qml"), title: title,
            dialogWidth: 400, dialogHeight: 230, contentPadding: Qt.rect(15, 30, 15, 20), payload: action
        })
    }

    // Asks before a delete or a clear: `action` runs only when the user confirms.
    function confirm(context, title, message, confirmText, action) {
        return openDialog(context, {
            look: AppDialog.Titled, content: Qt.createComponent("ConfirmBody.qml"), title: title,
            dialogWidth: 400, dialogHeight: 200, contentPadding: Qt.rect(5, 20, 5, 10),
            payload: { message: message, confirmText: confirmText, action: action }
        })
    }

    // Opens an AppDialog over the window of `context` with the given properties (look, content, title,
    // sizes, ...); it is destroyed once closed. Returns the dialog, or null when it could not be made.
    function openDialog(context, properties) {
        const component = Qt.createComponent("AppDialog.qml")
        if (component.status !== Component.Ready) {
            console.warn(component.errorString())
            return null
        }
        properties.destroyOnClose = true
        const popup = component.createObject(context.Window.window.contentItem, properties)
        popup.open()
        return popup
    }
}
