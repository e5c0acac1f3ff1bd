pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// The subtitle size: a label, then "-", the size and "+". Every press is stored at once; there is nothing
// to confirm, and the next player that opens uses the size.
Item {
    id: widget

    // Set by the dialog that hosts this control (unused: it closes only from outside).
    property var dialog
    readonly property SubtitleSizeController controller: sizeController
    // The muted fill of the three buttons.
    readonly property color buttonFill: Qt.rgba(1, 1, 1, 0.12)

    SubtitleSizeController { id: sizeController }

    Text {
        anchors.left: parent.left
        anchors.verticalCenter: buttons.verticalCenter
        text: Ui.text("subtitle_size", "Subtitle Size")
        textFormat: Text.PlainText
        font: AppFonts.bodyLarge
        color: "white"
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.top: parent.top
        NormalBtn {
            objectName: "subtitleSmaller"
            width: 40
            height: 40
            radius: 4
            fillColor: widget.buttonFill
            borderColor: "transparent"
            enabled: sizeController.canShrink
            opacity: enabled ? 1 : 0.4
            title: "-"
            textFont: AppFonts.style(30, AppFonts.fontWeightRegular, 0)
            onClicked: sizeController.setSubtile(false)
        }
        Item { width: 5; height: 1 }
        NormalBtn {
            objectName: "subtitleSize"
            width: 60
            height: 40
            radius: 4
            fillColor: widget.buttonFill
            borderColor: "transparent"
            title: sizeController.sizeText
        }
        Item { width: 5; height: 1 }
        NormalBtn {
            objectName: "subtitleLarger"
            width: 40
            height: 40
            radius: 4
            fillColor: widget.buttonFill
            borderColor: "transparent"
            enabled: sizeController.canGrow
            opacity: enabled ? 1 : 0.4
            title: "+"
            textFont: AppFonts.style(25, AppFonts.fontWeightRegular, 0)
            onClicked: sizeController.setSubtile(true)
        }
    }
}
