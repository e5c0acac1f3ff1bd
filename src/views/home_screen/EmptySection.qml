pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// The body of a section that this version does not offer yet.
Item {
    id: section
    property string title

    Column {
        anchors.centerIn: parent
        spacing: 12
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "construction"
            textFormat: Text.PlainText
            font.family: AppFonts.iconFamily
            font.pixelSize: 48
            color: Qt.rgba(1, 1, 1, 0.5)
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: section.title
            textFormat: Text.PlainText
            font: AppFonts.headlineSmall
            color: "white"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Ui.text("section_not_available", "This section is not available in this version yet.")
            textFormat: Text.PlainText
            font: AppFonts.bodyLarge
            color: Qt.rgba(1, 1, 1, 0.7)
        }
    }
}
