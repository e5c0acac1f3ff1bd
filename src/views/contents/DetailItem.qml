pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// One labelled line of the detail screen: the label in the accent colour, the value beside it, a thin rule.
Column {
    id: item

    required property string label
    required property string value

    spacing: 6

    Row {
        width: item.width
        spacing: 20
        Text {
            id: labelText
            text: item.label
            textFormat: Text.PlainText
            font: AppFonts.titleSmall
            color: "#8bc34a"
        }
        Text {
            width: item.width - labelText.width - 20
            text: item.value
            textFormat: Text.PlainText
            font: AppFonts.bodyMedium
            color: "white"
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
    Rectangle {
        width: item.width
        height: 1
        color: Qt.rgba(1, 1, 1, 0.24)
    }
}
