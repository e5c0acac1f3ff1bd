pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// The Settings section: ten tiles, each opening its dialog or page. The tiles that could undo the parental
// lock ask for the PIN first.
FocusScope {
    id: screen
    objectName: "settingScreen"

    required property ContentBloc contentBloc
    required property LockedCategories lockedCategories
    required property LocalizationBloc localizationBloc

    // Stops a second push of the account page (a double click) until that page is closed.
    property bool accountOpen: false
    // The last dialog this screen opened (the PIN dialog before the one it guards).
    property var lastDialog: null
    // Inputs of the dialog being opened; the dialogs copy what they need when they are made.
    property string chooserKind: "channel"
    property var languageList: []
    property string clearKind: ""
    property string clearMessage: ""

    readonly property SettingController controller: settingController

    // Position → word key, default title and symbol of the icon font.
    readonly property var tiles: [
        { key: "parent_control", title: "Parent control", symbol: "lock_open" },
        { key: "hide_live_category", title: "Hide Live Categories", symbol: "visibility_off" },
        { key: "hide_vod_category", title: "Hide Vod Categories", symbol: "visibility_off" },
        { key: "hide_series_category", title: "Hide Series Categories", symbol: "visibility_off" },
        { key: "user_account", title: "User Account", symbol: "person_outline" },
        { key: "change_language", title: "Change Language", symbol: "language" },
        { key: "clear_cache", title: "Clear Cache", symbol: "delete_outline" },
        { key: "clear_history_movies", title: "Clear History Movies", symbol: "delete_outline" },
        { key: "clear_history_series", title: "Clear History Series", symbol: "delete_outline" },
        { key: "subtitle_settings", title: "Subtitle Settings", symbol: "closed_caption" },
    ]

    SettingController {
        id: settingController
        contentBloc: screen.contentBloc
        lockedCategories: screen.lockedCategories
        onCleared: (kind) => Ui.showToast(kind === "none" ? (Util.words["cache_cleared"] ?? "Cache cleared")
                                                           : (Util.words["history_cleared"] ?? "History cleared"))
    }

    Connections {
        target: Navigator
        function onDepthChanged() {
            if (Navigator.depth <= 1)
                screen.accountOpen = false
        }
    }

    // Down from the section bar: the first tile.
    function enterFromTop() { focusTile(0) }
    function focusTile(position) {
        const tile = tileRepeater.itemAt(position)
        if (tile)
            tile.forceActiveFocus()
    }
    // The arrows move between the tiles, four to a row; Up from the first row goes on to the section bar.
    function moveFrom(position, event) {
        const columns = grid.columns
        const row = Math.floor(position / columns)
        const lastRow = Math.floor((tiles.length - 1) / columns)
        let target = -1
        switch (event.key) {
        case Qt.Key_Left:
            if (position % columns > 0)
                target = position - 1
            break
        case Qt.Key_Right:
            if ((position + 1) % columns > 0 && position + 1 < tiles.length)
                target = position + 1
            break
        case Qt.Key_Up:
            if (row === 0) {
                event.accepted = false
                return
            }
            target = position - columns
            break
        case Qt.Key_Down:
            if (row < lastRow)
                target = Math.min(tiles.length - 1, position + columns)
            break
        }
        if (target >= 0)
            focusTile(target)
    }

    function onClick(position) {
        if (position < 0 || position >= tiles.length)
            return
        if (settingController.asksPin(position))
            lastDialog = Ui.showLockAlert(screen, () => screen.runAction(position))
        else
            runAction(position)
    }

    function runAction(position) {
        switch (position) {
        case SettingController.ParentControl: return changePassword()
        case SettingController.HideLiveCategories: return lockCatgegories("channel")
        case SettingController.HideVodCategories: return lockCatgegories("movie")
        case SettingController.HideSeriesCategories: return lockCatgegories("series")
        case SettingController.UserAccount: return showAccountInfo()
        case SettingController.ChangeLanguage: return selectLanguage()
        case SettingController.ClearCache:
            return clearData("none", Ui.text("clear_cache", "Clear Cache"), Ui.text("clear_cache_question", "Are you sure to clear cache?"))
        case SettingController.ClearHistoryMovies:
            return clearData("movie", Ui.text("clear_watch_lists", "Clear Watch Lists"),
                             Ui.text("clear_watch_lists_question", "Are you sure to remove all watch lists?"))
        case SettingController.ClearHistorySeries:
            return clearData("series", Ui.text("clear_watch_lists", "Clear Watch Lists"),
                             Ui.text("clear_watch_lists_question", "Are you sure to remove all watch lists?"))
        case SettingController.SubtitleSettings: return setSubtitle()
        }
    }

    function openDialog(content, width, height, title, padding) {
        lastDialog = Ui.openDialog(screen, {
            look: AppDialog.Titled, content: content, title: title, dialogWidth: width, dialogHeight: height,
            contentPadding: padding
        })
        return lastDialog
    }

    function changePassword() {
        return openDialog(lockForm, 550, 330, Ui.text("parent_control", "Parent control"), Qt.rect(0, 20, 0, 20))
    }

    function lockCatgegories(kind) {
        chooserKind = kind === "channel" || kind === "movie" ? kind : "series"
        const title = chooserKind === "channel"
            ? Ui.text("select_lock_channel_category", "Select TV Categories you want to hide")
            : chooserKind === "movie"
              ? Ui.text("select_lock_movie_category", "Select Movie Categories you want to hide")
              : Ui.text("select_lock_series_category", "Select Series Categories you want to hide")
        return openDialog(chooser, 600, 500, title, Qt.rect(15, 20, 15, 20))
    }

    function showAccountInfo() {
        if (accountOpen)
            return
        accountOpen = true
        Navigator.openUserAccount()
    }

    function selectLanguage() {
        const list = settingController.languages()
        if (list.length === 0) {
            Ui.showToast(Ui.text("no_languages", "No exist languages"))
            return null
        }
        languageList = list
        return openDialog(languageChooser, 400, settingController.languageDialogHeight(list.length),
                          Ui.text("change_language", "Change Language"), Qt.rect(0, 10, 0, 20))
    }

    function clearData(kind, title, message) {
        clearKind = kind
        clearMessage = message
        return openDialog(clearConfirmation, 400, 200, title, Qt.rect(5, 20, 5, 10))
    }

    function setSubtitle() {
        return openDialog(subtitle, 500, 170, Ui.text("subtitle_setting", "Subtitle Settings"),
                          Qt.rect(40, 20, 20, 10))
    }

    Component { id: lockForm; SettingLockWidget {} }
    Component {
        id: chooser
        LockCategoryList {
            kind: screen.chooserKind
            contentBloc: screen.contentBloc
            lockedCategories: screen.lockedCategories
        }
    }
    Component {
        id: languageChooser
        SettingLanguageWidget {
            languages: screen.languageList
            currentCode: settingController.languageCode()
            localizationBloc: screen.localizationBloc
        }
    }
    Component { id: subtitle; SettingSubtitleWidget {} }
    Component {
        id: clearConfirmation
        Item {
            id: confirmation
            property var dialog
            // Copied once: the screen's inputs belong to whichever dialog opens next.
            property string kind
            property string message
            Component.onCompleted: {
                kind = screen.clearKind
                message = screen.clearMessage
            }

            Column {
                width: parent.width
                Text {
                    objectName: "clearMessage"
                    width: parent.width
                    text: confirmation.message
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    font: AppFonts.bodyLarge
                    color: "white"
                }
                Item { width: 1; height: 30 }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 30
                    NormalBtn {
                        objectName: "clearCancel"
                        width: 130
                        height: 40
                        fillColor: "black"
                        title: Ui.text("cancel", "Cancel")
                        onClicked: if (confirmation.dialog) confirmation.dialog.close()
                    }
                    NormalBtn {
                        objectName: "clearConfirm"
                        width: 130
                        height: 40
                        fillColor: "black"
                        title: Ui.text("clear", "Clear")
                        onClicked: {
                            // Not awaited: the clearing goes on after the dialog and this screen are gone.
                            settingController.clearData(confirmation.kind)
                            if (confirmation.dialog)
                                confirmation.dialog.close()
                        }
                    }
                }
            }
        }
    }

    // Margins of 40 at the top and 20 at the right and bottom, 40 on every side inside them, then 30 at the
    // sides and 20 at top and bottom around the tiles.
    Grid {
        id: grid
        objectName: "settingGrid"
        x: 0 + 40 + 30
        y: 40 + 40 + 20
        width: screen.width - x - (20 + 40 + 30)
        columns: 4
        spacing: 20
        readonly property real tileWidth: (width - 3 * spacing) / 4

        Repeater {
            id: tileRepeater
            model: screen.tiles
            SettingBtn {
                id: tile
                required property int index
                // One entry of the tiles table, a JavaScript object.
                required property var modelData
                objectName: "settingTile" + index
                width: grid.tileWidth
                // The table is read here, in the binding, so that a language change retitles the tile.
                title: Util.words[modelData.key] ?? modelData.title
                symbol: modelData.symbol
                onClicked: screen.onClick(tile.index)
                Keys.onLeftPressed: (event) => screen.moveFrom(tile.index, event)
                Keys.onRightPressed: (event) => screen.moveFrom(tile.index, event)
                Keys.onUpPressed: (event) => screen.moveFrom(tile.index, event)
                Keys.onDownPressed: (event) => screen.moveFrom(tile.index, event)
            }
        }
    }
}
