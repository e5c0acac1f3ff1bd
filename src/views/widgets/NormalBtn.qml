pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// A box with an optional leading picture, a centred title and an optional trailing symbol.
// Filled with the accent colour while the pointer is over it; acts on click, Enter and Space.
FocusScope {
    id: button

    property string title
    property real radius: 0
    property color fillColor: "transparent"
    property color borderColor: "white"
    property font textFont: AppFonts.bodyMedium
    property color textColor: "white"
    // A picture before the title, 20 wide, and a symbol of the icon font after it.
    property url leadingImage
    property string trailingIcon
    readonly property bool hovered: hover.hovered

    signal clicked()

    implicitWidth: 120
    implicitHeight: 40
    activeFocusOnTab: true

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            button.clicked()
            event.accepted = true
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: button.radius
        color: button.hovered ? AppColors.orangeAccent : button.fillColor
        border.width: button.activeFocus ? 3 : 1
        border.color: button.activeFocus ? AppColors.orangeAccent : button.borderColor
    }

    Row {
        anchors.centerIn: parent
        spacing: 6
        Image {
            visible: button.leadingImage.toString() !== ""
            anchors.verticalCenter: parent.verticalCenter
            source: button.leadingImage
            width: 20
            fillMode: Image.PreserveAspectFit
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.title
            textFormat: Text.PlainText
            font: button.textFont
            color: button.textColor
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
        }
        Text {
            visible: button.trailingIcon !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: button.trailingIcon
            textFormat: Text.PlainText
            font.family: AppFonts.iconFamily
            font.pixelSize: 18
            color: "white"
        }
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    ClickArea { onClicked: button.clicked() }
}
