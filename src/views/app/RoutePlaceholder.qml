pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// A page whose screen this version does not offer yet: its title, what it was opened for, and the way back
// (the arrow or Escape), so that its route works end to end.
BackgroundWidget {
    id: page
    objectName: "routePlaceholder"

    required property ThemeBloc themeBloc
    required property string title
    property string detail

    theme: themeBloc.theme
    focus: true
    Keys.onEscapePressed: Navigator.goBack()

    BackBtn {
        objectName: "backButton"
        x: 20
        y: 20
        onClicked: Navigator.goBack()
    }

    Column {
        anchors.centerIn: parent
        spacing: 12
        Text {
            objectName: "placeholderTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.title
            font: AppFonts.headlineSmall
            color: "white"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: page.detail !== ""
            text: page.detail
            font: AppFonts.bodyLarge
            color: Qt.rgba(1, 1, 1, 0.7)
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "This page is not available in this version yet."
            font: AppFonts.bodyLarge
            color: Qt.rgba(1, 1, 1, 0.7)
        }
    }
}
