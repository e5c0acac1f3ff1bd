pragma Singleton
import QtQuick
import Mirelo

// Toasts, the two modal dialogs and small window helpers shared by every screen.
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

    // A dark dialog with a centred title over a rule; `content` (a Component) fills the rest and closes it.
    function showAlertDialog1(content, context, height, title, width, contentPadding) {
        return open("AlertDialog1.qml", context, {
            content: content, dialogHeight: height, title: title, dialogWidth: width,
            contentPadding: contentPadding === undefined ? Qt.rect(15, 30, 15, 20) : contentPadding
        })
    }

    // Asks for the parental PIN; `action` runs once, after the right PIN. Asked on every call: nothing is
    // remembered.
    function showLockAlert(context, action) {
        const title = text("parent_control", "Parent control").replace(/:/g, "").toUpperCase()
        return open("AlertDialog1.qml", context, {
            content: Qt.createComponent("PinCodeWidget.qml"), dialogHeight: 230, title: title, dialogWidth: 400,
            contentPadding: Qt.rect(15, 30, 15, 20), payload: action
        })
    }

    // A white dialog, 400 wide, with a black title bar and a close button.
    function showAlertDialog(content, context, height, title) {
        return open("AlertDialog.qml", context, { content: content, dialogHeight: height, title: title })
    }

    // A box without title of its own: `content` (a Component) fills it and closes it.
    function showPlainDialog(content, context, width, height, boxColor, contentPadding, payload) {
        return open("PlainDialog.qml", context, {
            content: content, dialogWidth: width, dialogHeight: height, payload: payload,
            boxColor: boxColor === undefined ? "transparent" : boxColor,
            contentPadding: contentPadding === undefined ? Qt.rect(0, 0, 0, 0) : contentPadding
        })
    }

    // By address, so that this singleton does not depend on the dialogs at load time.
    function open(file, context, properties) {
        const component = Qt.createComponent(file)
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
