pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// A symbol of the icon font that acts on click; accented under the pointer.
Text {
    id: button
    property string icon
    signal clicked()

    text: icon
    textFormat: Text.PlainText
    font.family: AppFonts.iconFamily
    font.pixelSize: 40
    color: hover.hovered ? AppColors.orangeAccent : "white"
    Accessible.name: icon
    Accessible.role: Accessible.Button
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    ClickArea { onClicked: button.clicked() }
}
