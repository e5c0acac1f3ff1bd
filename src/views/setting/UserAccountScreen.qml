pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// The account page: that the program brings no content of its own, and what the user needs on the portal's
// web site to manage this device's playlists (the page address, the MAC address and the device key).
BackgroundWidget {
    id: page
    objectName: "userAccountScreen"

    required property ThemeBloc themeBloc
    readonly property UserAccountController controller: account

    theme: themeBloc.theme
    focus: true

    function goBack() {
        Navigator.goBack()
    }
    function handleKeyboard(event) {
        if (event.key === Qt.Key_Escape) {
            goBack()
            event.accepted = true
        }
    }
    Keys.onPressed: (event) => handleKeyboard(event)

    UserAccountController { id: account }

    BackBtn {
        id: back
        objectName: "backButton"
        x: 20
        y: 20
        onClicked: page.goBack()
    }

    Text {
        id: heading
        objectName: "accountTitle"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: back.verticalCenter
        text: (Util.words["user_account"] ?? "User Account").toUpperCase()
        textFormat: Text.PlainText
        font.family: AppFonts.family
        font.pixelSize: 30
        font.weight: AppFonts.fontWeightMedium
        color: AppColors.orangeAccent
    }

    Rectangle {
        id: box
        x: 20
        anchors.top: heading.bottom
        anchors.topMargin: 20
        width: page.width - 40
        height: page.height - y - 20
        color: Qt.rgba(0, 0, 0, 0.26)

        Row {
            id: columns
            x: 20
            y: 20
            width: box.width - 40
            spacing: 30
            readonly property real share: (width - spacing) / 5

            Column {
                width: columns.share * 3
                spacing: 10
                Text {
                    objectName: "disclaimerTitle"
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: Util.words["playlsit_title"] ?? "Mirelo doesn't sell playlists or subscriptions"
                    textFormat: Text.PlainText
                    font: AppFonts.headlineSmall
                    color: AppColors.orangeAccent
                }
                Text {
                    objectName: "disclaimerText"
                    textFormat: Text.PlainText
                    width: parent.width
                    wrapMode: Text.WordWrap
                    lineHeight: 1.5
                    text: Util.words["playlsit_description"] ?? (
                                  "Disclaimer: Mirelo is a general media player and it does not include any content. "
                                  + "You have to provide your own content. Mirelo is not responsible for the "
                                  + "content you use in the app")
                    font: AppFonts.bodyLarge
                    color: AppColors.orangeAccent
                }
            }

            Column {
                width: columns.share * 2
                spacing: 0

                Text {
                    id: link
                    objectName: "myListLink"
                    width: Math.min(implicitWidth, parent.width)
                    elide: Text.ElideRight
                    text: account.myListUrl
                    textFormat: Text.PlainText
                    font.family: AppFonts.family
                    font.pixelSize: 16
                    font.weight: AppFonts.fontWeightMedium
                    font.underline: linkHover.hovered
                    color: AppColors.amber
                    Accessible.role: Accessible.Link
                    Accessible.name: text
                    HoverHandler { id: linkHover; cursorShape: Qt.PointingHandCursor }
                    ClickArea { onClicked: account.openMyList() }
                }
                Item { width: 1; height: 20 }
                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: Util.words["manage_playlists_info"] ?? "Use the following information to manage the playlists"
                    textFormat: Text.PlainText
                    font: AppFonts.bodyLarge
                    color: "white"
                }
                Item { width: 1; height: 10 }
                Row {
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: Util.words["mac_address"] ?? "Mac Address:"
                        textFormat: Text.PlainText
                        font: AppFonts.bodyLarge
                        color: "white"
                    }
                    CopyTextWidget {
                        objectName: "macAddressCopy"
                        leadingWidth: 30
                        text: account.macAddress
                        textColor: AppColors.amber
                        toastText: Ui.text("copied_mac_address", "Copied MAC address")
                    }
                }
                Row {
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: Util.words["device_key"] ?? "Device Key:"
                        textFormat: Text.PlainText
                        font: AppFonts.bodyLarge
                        color: "white"
                    }
                    CopyTextWidget {
                        objectName: "deviceKeyCopy"
                        leadingWidth: 35
                        text: account.deviceKey
                        textColor: AppColors.amber
                        toastText: Ui.text("copied_device_key", "Copied Device Key")
                    }
                }
            }
        }
    }
}
