pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// A text with a small copy button; copying may confirm itself with a toast.
Row {
    id: row

    property string text
    property string toastText
    property real leadingWidth: 0
    property font textFont: AppFonts.bodyLarge
    property color textColor: "white"

    spacing: 8

    Item { width: row.leadingWidth; height: 1 }
    Text {
        objectName: "copyText"
        anchors.verticalCenter: parent.verticalCenter
        text: row.text
        textFormat: Text.PlainText
        font: row.textFont
        color: row.textColor
        horizontalAlignment: Text.AlignRight
    }
    Text {
        id: copyButton
        objectName: "copyButton"
        anchors.verticalCenter: parent.verticalCenter
        text: "content_copy"
        textFormat: Text.PlainText
        font.family: AppFonts.iconFamily
        font.pixelSize: 15
        color: copyHover.hovered ? AppColors.orangeAccent : "white"
        HoverHandler { id: copyHover; cursorShape: Qt.PointingHandCursor }
        ClickArea {
            onClicked: {
                Ui.copyToClipboard(row.text)
                if (row.toastText !== "")
                    Ui.showToast(row.toastText)
            }
        }
    }
}
