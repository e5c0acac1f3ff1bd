pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// Ten stars filled in proportion to a rating of 0 to 10, half stars included, and the number with one
// decimal. Shows the value only.
Row {
    id: stars

    required property real rating

    spacing: 20

    Row {
        spacing: 5
        anchors.verticalCenter: parent.verticalCenter
        Repeater {
            model: 10
            Text {
                id: star
                required property int index
                // "full", "half" or "empty".
                readonly property string fill: stars.rating - index >= 1 ? "full"
                                               : stars.rating - index >= 0.5 ? "half" : "empty"
                objectName: "star" + index
                text: fill === "full" ? "star" : fill === "half" ? "star_half" : "star_border"
                textFormat: Text.PlainText
                font.family: AppFonts.iconFamily
                font.pixelSize: 20
                color: fill === "empty" ? AppColors.grey : AppColors.amber
            }
        }
    }
    Text {
        objectName: "ratingValue"
        anchors.verticalCenter: parent.verticalCenter
        text: stars.rating.toFixed(1)
        textFormat: Text.PlainText
        font: AppFonts.titleMedium
        color: "white"
    }
}
