pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// The Playlists section: a tile per playlist, the selected one marked, and a tile to add one.
Item {
    id: screen

    required property PlayListBloc playListBloc
    required property PlaylistSession playlistSession
    // While a switch or a deletion runs: the loader alone, until the work has ended.
    readonly property bool busy: actions.busy

    PlaylistActions {
        id: actions
        session: screen.playlistSession
        onDeleted: (ok) => Ui.showToast(ok ? (Util.words["playlist_deleted"] ?? "Playlist deleted")
                                           : (Util.words["playlist_delete_failed"] ?? "Could not delete the playlist"))
        onSwitched: (ok) => {
            if (!ok)
                Ui.showToast(Ui.text("playlist_switch_failed", "Could not open the playlist"))
        }
        // The hidden grid lost the keys: they come back to it with the tiles.
        onBusyChanged: if (!busy && screen.regainKeys) { screen.regainKeys = false; grid.forceActiveFocus() }
    }
    property bool regainKeys: false

    function connect(playlist) {
        if (playlist.id === playListBloc.selectedPlaylistId)
            return
        regainKeys = true
        actions.switchPlaylist(playlist.id) // the catalogue of the playlist loads meanwhile
    }

    function remove(playlist) {
        regainKeys = true
        actions.deletePlaylist(playlist.id)
    }

    // Down from the section bar.
    function enterFromTop() { grid.forceActiveFocus() }

    // After an addition: the device's first playlist is selected at once.
    function onAdded() {
        const list = playListBloc.playlists
        if (list.length === 1)
            actions.selectPlaylist(list[0].id)
    }

    AnimatedImage {
        visible: screen.busy
        anchors.centerIn: parent
        source: "qrc:/assets/images/loader3.gif"
        height: 80
        fillMode: Image.PreserveAspectFit
        playing: visible
    }

    GridView {
        id: grid
        objectName: "playlistGrid"
        visible: !screen.busy
        anchors.fill: parent
        anchors.topMargin: 40 + 20
        anchors.leftMargin: 20
        anchors.rightMargin: 20 + 20
        anchors.bottomMargin: 20 + 20
        readonly property int columns: Ui.isFullScreen(screen) ? 4 : 3
        cellWidth: width / columns
        cellHeight: 110 + 10
        clip: true
        highlightMoveDuration: 0
        // The arrows move the frame over the tiles (the grid's own key navigation); Enter opens the tile.
        Keys.onReturnPressed: if (currentItem) currentItem.tapped()
        Keys.onEnterPressed: if (currentItem) currentItem.tapped()
        // The playlists, then the add tile (an entry without playlist).
        model: screen.playListBloc.playlists.concat([undefined])
        delegate: PlaylistItem {
            required property int index
            // A playlist record, or undefined for the add tile: the model mixes the two.
            required property var modelData
            keyFocus: grid.activeFocus && index === grid.currentIndex
            objectName: modelData === undefined ? "addPlaylistTile" : "playlistTile:" + modelData.title
            width: grid.cellWidth - 10
            playlist: modelData
            selected: modelData !== undefined && screen.playListBloc.selectedPlaylistId === modelData.id
            onTapped: modelData === undefined ? screen.openAddDialog() : screen.openPlaylistDialog(modelData)
        }
    }

    function openPlaylistDialog(playlist) {
        Ui.openDialog(screen, { content: playlistDialog, dialogWidth: 300, dialogHeight: 300, payload: playlist })
    }

    function openAddDialog() {
        Ui.openDialog(screen, {
            content: addDialog, dialogWidth: 500, dialogHeight: 550, boxColor: AppColors.darkGrey,
            contentPadding: Qt.rect(20, 30, 20, 30)
        })
    }

    Component {
        id: playlistDialog
        Column {
            id: column
            property var dialog
            readonly property var playlist: dialog ? dialog.payload : undefined
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: column.playlist ? column.playlist.title : ""
                textFormat: Text.PlainText
                font: AppFonts.titleLarge
                color: "white"
            }
            Item { width: 1; height: 50 }
            NormalBtn {
                objectName: "connectButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 250; height: 40; radius: 20
                fillColor: AppColors.darkGrey
                textFont: AppFonts.titleMedium
                title: Ui.text("connect", "Connect")
                onClicked: { const p = column.playlist; column.dialog.close(); screen.connect(p) }
            }
            Item { width: 1; height: 30 }
            NormalBtn {
                objectName: "deleteButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 250; height: 40; radius: 20
                fillColor: AppColors.darkGrey
                textFont: AppFonts.titleMedium
                title: Ui.text("delete", "Delete")
                onClicked: {
                    const p = column.playlist
                    column.dialog.close()
                    Ui.confirm(screen, Util.words["delete"] ?? "Delete",
                               (Util.words["delete_playlist_question"] ?? "Delete the playlist \"%1\"?").arg(p.title),
                               Util.words["delete"] ?? "Delete", () => screen.remove(p))
                }
            }
        }
    }

    Component {
        id: addDialog
        AddPlaylistView {
            id: form
            property var dialog
            playlistSession: screen.playlistSession
            onAdded: (ok) => {
                screen.onAdded()
                form.dialog.close()
                Ui.showToast(ok ? Ui.text("playlist_added", "Success to add playlist")
                                : Ui.text("playlist_add_failed", "Failed to add playlist"))
            }
            onCancelled: form.dialog.close()
        }
    }
}
