pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// The form that adds a playlist through the device portal: a playlist address, or a provider account.
Item {
    id: form

    property bool providerAccount: false
    property bool triedToSave: false
    property bool busy: false
    required property PlaylistSession playlistSession

    signal added(bool ok)
    signal cancelled()

    PlaylistActions {
        id: actions
        session: form.playlistSession
        onAdded: (ok) => pause.start(ok)
    }
    // A short breath before the screen reads the updated list.
    Timer {
        id: pause
        property bool ok
        function start(result) { ok = result; restart() }
        interval: 150
        onTriggered: {
            form.busy = false
            form.added(ok)
        }
    }

    function save() {
        triedToSave = true
        const complete = name.text !== "" && address.text !== ""
                         && (!providerAccount || (username.text !== "" && password.text !== ""))
        if (!complete)
            return
        busy = true
        actions.addPlaylist(name.text, providerAccount ? username.text : "", providerAccount ? password.text : "",
                            address.text, providerAccount ? "xc" : "general")
    }

    Column {
        id: fields
        anchors.fill: parent
        enabled: !form.busy

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: 10
            spacing: 5
            Repeater {
                model: [
                    { provider: false, key: "general", title: "General" },
                    { provider: true, key: "xd", title: "XC" },
                ]
                Rectangle {
                    id: tab
                    // One entry of the tab table above, a JavaScript object.
                    required property var modelData
                    objectName: modelData.provider ? "providerTab" : "generalTab"
                    width: 150
                    height: 40
                    color: Qt.rgba(1, 1, 1, 0.24)
                    Text {
                        anchors.centerIn: parent
                        text: Ui.text(tab.modelData.key, tab.modelData.title)
                        textFormat: Text.PlainText
                        font: AppFonts.titleSmall
                        color: "white"
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 2
                        color: form.providerAccount === tab.modelData.provider ? "#4caf50" : "transparent"
                    }
                    ClickArea { onClicked: form.providerAccount = tab.modelData.provider }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                }
            }
        }
        Item { width: 1; height: 20 }
        NormalInputWidget {
            id: name
            objectName: "nameInput"
            width: parent.width
            title: Ui.text("playlist_name", "Playlist Name")
            valid: !form.triedToSave || text !== ""
        }
        Item { width: 1; height: 10 }
        NormalInputWidget {
            id: address
            objectName: "addressInput"
            width: parent.width
            title: Ui.text("playlist_url", "Playlist Url, or Host Url(For XC case)")
            hint: "http://provider.example:8080/get.php"
            valid: !form.triedToSave || text !== ""
        }
        Item { width: 1; height: 10; visible: form.providerAccount }
        NormalInputWidget {
            id: username
            objectName: "usernameInput"
            visible: form.providerAccount
            width: parent.width
            title: Ui.text("user_name", "Username")
            valid: !form.triedToSave || text !== ""
        }
        Item { width: 1; height: 10; visible: form.providerAccount }
        NormalInputWidget {
            id: password
            objectName: "passwordInput"
            visible: form.providerAccount
            width: parent.width
            title: Ui.text("password", "Password")
            hiddenText: true
            valid: !form.triedToSave || text !== ""
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        spacing: 20
        NormalBtn {
            objectName: "saveButton"
            width: 180; height: 40; radius: 4
            fillColor: Qt.rgba(1, 1, 1, 0.3)
            borderColor: "transparent"
            textFont: AppFonts.titleSmall
            title: Ui.text("save", "Save")
            onClicked: form.save()
        }
        NormalBtn {
            objectName: "cancelButton"
            width: 180; height: 40; radius: 4
            fillColor: Qt.rgba(1, 1, 1, 0.3)
            borderColor: "transparent"
            textFont: AppFonts.titleSmall
            title: Ui.text("cancel", "Cancel")
            onClicked: form.cancelled()
        }
    }

    LoadingWidget {
        anchors.centerIn: parent
        visible: form.busy
    }
}
