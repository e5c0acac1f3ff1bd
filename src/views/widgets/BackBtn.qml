pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// An arrow back; the title is for accessibility only.
Text {
    id: back

    property string title: Ui.text("back", "Back")
    signal clicked()

    text: "arrow_back"
    textFormat: Text.PlainText
    font.family: AppFonts.iconFamily
    font.pixelSize: 25
    color: hover.hovered || activeFocus ? AppColors.orangeAccent : "white"
    activeFocusOnTab: true
    Accessible.name: title
    Accessible.role: Accessible.Button
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            back.clicked()
            event.accepted = true
        }
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    ClickArea { onClicked: back.clicked() }
}
