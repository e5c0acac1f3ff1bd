pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Mirelo

// Shows the toasts asked for through Ui.showToast, one at a time, over everything else: in the popups'
// layer, so that a dialog's barrier does not dim the message the dialog asked for.
Item {
    id: host
    parent: Overlay.overlay
    anchors.fill: parent
    z: 1000
    // Only a message: a click where it lies goes on to the dialog or screen under it.
    enabled: false

    Rectangle {
        id: toast
        objectName: "toast"
        property real bottomPadding: -1
        visible: false
        x: (host.width - width) / 2
        y: host.height - height - (bottomPadding >= 0 ? bottomPadding : host.height / 2 - 30)
        height: label.implicitHeight + 30
        radius: height / 2
        // Dark enough to read over a bright picture, framed so it stands out over a dark one.
        color: Qt.rgba(0, 0, 0, 0.85)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.35)
        Text {
            id: label
            objectName: "toastText"
            textFormat: Text.PlainText
            anchors.fill: parent
            anchors.margins: 15
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            font.family: AppFonts.family
            font.pixelSize: 18
            color: "white"
        }
    }

    Timer {
        id: hideTimer
        interval: 1000
        onTriggered: toast.visible = false
    }

    Connections {
        target: Ui
        function onToastRequested(text, width, bottomPadding) {
            label.text = text
            // A long message wraps onto more lines at the asked width.
            toast.width = Math.min(host.width - 80, width)
            // A second at least, and time to read a long message.
            hideTimer.interval = Math.min(6000, Math.max(1500, 1000 + text.length * 50))
            toast.bottomPadding = bottomPadding
            toast.visible = true
            hideTimer.restart()
        }
    }
}
