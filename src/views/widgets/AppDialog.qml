pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import Mirelo

// The program's modal dialog, in one of three looks. A click outside or Escape closes it. The content (a
// Component) fills what the look leaves; content that declares "property var dialog" receives this popup,
// to close it and to read the payload.
Popup {
    id: dialog

    enum Look {
        Plain,    // a box of the given size and colour; the content inside contentPadding
        Titled,   // a dark box with the title centred over a white rule; the content under it, padded
        TitleBar  // a white box with a black title bar and a close button
    }

    property int look: AppDialog.Plain
    property Component content
    property string title
    property real dialogWidth: 400
    property real dialogHeight: 300
    // Plain only.
    property color boxColor: "transparent"
    // Plain and Titled: left, top, right, bottom.
    property rect contentPadding: Qt.rect(0, 0, 0, 0)
    // What the opener hands to the content (an action to run, a playlist, a controller): any value.
    property var payload
    readonly property Item body: host.item

    // Set for a dialog opened through Ui, which exists only while it shows.
    property bool destroyOnClose: false

    // Closed, the popup hands the keys to the window at large, where no control takes them: they go back to
    // the control that held them when it opened, unless what the dialog did moved on (another page or dialog).
    property Item opener: null
    property int openerDepth: -1
    onAboutToShow: {
        opener = dialog.contentItem.Window.activeFocusItem
        openerDepth = Navigator.depth
    }
    onClosed: {
        const window = opener ? opener.Window.window : null
        if (window && opener.visible && opener.enabled && Navigator.depth === openerDepth
                && !insidePopup(window.activeFocusItem))
            opener.forceActiveFocus(Qt.PopupFocusReason)
        opener = null
        if (destroyOnClose)
            destroy()
    }
    function insidePopup(item) {
        for (let up = item; up; up = up.parent)
            if (up === Overlay.overlay)
                return true
        return false
    }

    // The keys start on the content's own choice (an item it focused), else on its default button (one with
    // "isDefault" set), else on its first field or button; Enter then accepts and Escape cancels.
    onOpened: {
        const content = host.item
        if (!content)
            return
        for (let up = dialog.contentItem.Window.activeFocusItem; up; up = up.parent)
            if (up === content)
                return
        const first = firstFocusable(content, true) ?? firstFocusable(content, false)
        if (first)
            first.forceActiveFocus(Qt.TabFocusReason)
    }
    function firstFocusable(item, defaultOnly) {
        if (!item.visible || !item.enabled)
            return null
        if (item.activeFocusOnTab && (!defaultOnly || item.isDefault === true))
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = firstFocusable(item.children[i], defaultOnly)
            if (found)
                return found
        }
        return null
    }

    readonly property real headerHeight: look === AppDialog.Titled ? 51.5 : look === AppDialog.TitleBar ? 40 : 0

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    width: dialogWidth
    height: dialogHeight
    leftPadding: look === AppDialog.Plain ? contentPadding.x : 0
    topPadding: look === AppDialog.Plain ? contentPadding.y : 0
    rightPadding: look === AppDialog.Plain ? contentPadding.width : 0
    bottomPadding: look === AppDialog.Plain ? contentPadding.height : 0
    Overlay.modal: Rectangle { color: AppColors.barrier }
    background: Rectangle {
        color: dialog.look === AppDialog.TitleBar ? "white"
             : dialog.look === AppDialog.Titled ? AppColors.darkGrey : dialog.boxColor
        radius: dialog.look === AppDialog.TitleBar ? 8 : 0
    }

    contentItem: Item {
        Column {
            visible: dialog.look === AppDialog.Titled
            width: parent.width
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
        }

        Rectangle {
            visible: dialog.look === AppDialog.TitleBar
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

        ComponentHost {
            id: host
            // The Titled look pads inside its box; the title bar's content keeps 5 at the sides, 15 below.
            readonly property rect inset: dialog.look === AppDialog.Titled ? dialog.contentPadding
                                        : dialog.look === AppDialog.TitleBar ? Qt.rect(5, 0, 5, 15)
                                        : Qt.rect(0, 0, 0, 0)
            x: inset.x
            y: dialog.headerHeight + inset.y
            width: parent.width - inset.x - inset.width
            height: parent.height - y - inset.height
            focus: true
            sourceComponent: dialog.content
            onLoaded: if (host.item.hasOwnProperty("dialog")) host.item.dialog = dialog
        }
    }
}
