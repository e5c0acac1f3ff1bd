pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// A section button of the home screen's top bar.
FocusScope {
    id: button

    property string title
    property bool selected: false
    readonly property bool hovered: hover.hovered

    signal clicked()

    implicitWidth: label.implicitWidth + 60
    implicitHeight: 60
    activeFocusOnTab: true
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            button.clicked()
            event.accepted = true
        }
    }

    Rectangle {
        id: box
        anchors.fill: parent
        anchors.topMargin: 5
        anchors.bottomMargin: 5
        radius: 8
        color: button.hovered || button.activeFocus ? AppColors.orangeAccent : AppColors.darkGrey
        border.width: button.selected ? 1.5 : 0
        border.color: AppColors.orangeAccent
        Behavior on color { ColorAnimation { duration: 200 } }
        Behavior on border.width { NumberAnimation { duration: 200 } }

        // A faint white glow.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -2
            z: -1
            radius: 10
            color: "transparent"
            border.width: 2
            border.color: Qt.rgba(1, 1, 1, 0.08)
        }

        Text {
            id: label
            anchors.centerIn: parent
            text: button.title
            textFormat: Text.PlainText
            color: "white"
            font.family: AppFonts.family
            font.pixelSize: Ui.isFullScreen(button) ? 23 : 20
            font.letterSpacing: 0.8
            font.weight: button.selected || button.hovered ? AppFonts.fontWeightBold : 400
            maximumLineCount: 1
        }
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    ClickArea { onClicked: button.clicked() }
}
