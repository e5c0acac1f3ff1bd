pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Window
import Mirelo
import Mirelo.Player

// The control layer over a player's picture: status overlay (spinner, no-signal picture), and, while
// shown and not narrow, the top bar, the volume column and the bottom panel. Shown on pointer movement
// and hidden 7 s later; takes the player keys.
FocusScope {
    id: bar
    objectName: "playerControlBar"

    required property MpvPlayer player
    // "movie", "episod", "channel" or "program".
    required property string kind
    property string title
    // For "channel" and "program": {title, logo, current, following}, the programmes as
    // {title, startTime, stopTime}.
    property var channelInfo: null
    property bool canShowEpisods: false

    signal backRequested()
    signal skipRequested(bool next)
    signal showEpisodsRequested()

    // "none", "playing", "buffering" or "error".
    property string status: "none"
    property bool controlsShown: false
    readonly property bool narrow: Window.window ? width < Window.window.width / 2 : false
    readonly property bool fullScreen: Window.window ? Window.window.visibility === Window.FullScreen : false
    readonly property bool live: kind === "channel" || kind === "program"

    focus: true
    Component.onCompleted: forceActiveFocus()

    function goBack() { backRequested() }

    function onHover() {
        if (controlsShown)
            return
        controlsShown = true
        hideDelay.createObject(bar)
    }

    function handleKeyboard(key) {
        switch (key) {
        case Qt.Key_Escape: goBack(); return true
        case Qt.Key_Space: player.playOrPause(); return true
        case Qt.Key_Right: PlayerService.seekForward(player); return true
        case Qt.Key_Left: PlayerService.seekPreview(player); return true
        case Qt.Key_Up: PlayerService.volumUp(player); return true
        case Qt.Key_Down: PlayerService.volumDown(player); return true
        // The track dialogs, which the on-screen buttons open for the pointer: A and S, or a remote's keys.
        case Qt.Key_A: case Qt.Key_AudioCycleTrack: setAutioTrack(); return true
        case Qt.Key_S: case Qt.Key_Subtitle: setSubtitle(); return true
        }
        return false
    }

    function openTrackDialog(subtitles) {
        const menu = PlayerService.trackMenu(player, subtitles)
        if (menu.empty !== undefined) {
            Ui.showToast(menu.empty)
            return
        }
        trackDialog.rows = menu.rows
        trackDialog.preselected = menu.selected
        trackDialog.subtitles = subtitles
        const dialog = Ui.openDialog(bar, {
            look: AppDialog.TitleBar, content: trackDialogBody, title: menu.title,
            dialogHeight: Ui.trackDialogHeight(menu.rows.length)
        })
        if (dialog)
            dialog.closed.connect(() => bar.forceActiveFocus())
    }
    function setSubtitle() { openTrackDialog(true) }
    function setAutioTrack() { openTrackDialog(false) }

    // The keyboard's and remote's media keys. Stop leaves the player, as the back button does.
    function handleMediaKey(key) {
        switch (key) {
        case Qt.Key_MediaTogglePlayPause: player.playOrPause(); return true
        case Qt.Key_MediaPlay: player.play(); return true
        case Qt.Key_MediaPause: player.pause(); return true
        case Qt.Key_MediaStop: goBack(); return true
        case Qt.Key_MediaNext: skipRequested(true); return true
        case Qt.Key_MediaPrevious: skipRequested(false); return true
        case Qt.Key_VolumeUp: PlayerService.volumUp(player); return true
        case Qt.Key_VolumeDown: PlayerService.volumDown(player); return true
        }
        return false
    }

    Keys.onPressed: (event) => { event.accepted = handleKeyboard(event.key) || handleMediaKey(event.key) }

    // Each showing starts its own delay; none is cancelled, so an earlier one may end a later showing.
    Component {
        id: hideDelay
        Timer {
            interval: 7000
            running: true
            onTriggered: {
                bar.controlsShown = false
                destroy()
            }
        }
    }

    QtObject {
        id: trackDialog
        property var rows: []
        property int preselected: -1
        property bool subtitles: true
    }
    Component {
        id: trackDialogBody
        SetSubtitleWidget {
            rows: trackDialog.rows
            preselected: trackDialog.preselected
            onChosen: (trackId) => {
                if (trackDialog.subtitles)
                    bar.player.setSubtitleTrack(trackId)
                else
                    bar.player.setAudioTrack(trackId)
            }
        }
    }

    Connections {
        target: bar.player
        function onPlayingChanged(playing) { if (playing) bar.status = "playing" }
        function onBufferingChanged(buffering) { bar.status = buffering ? "buffering" : "playing" }
        function onErrorOccurred() { bar.status = "error" }
    }

    // Qt Quick repeats hover events for a still pointer while the picture changes: only a real move counts.
    HoverHandler {
        id: hover
        property point last: Qt.point(-1, -1)
        onPointChanged: {
            const p = point.scenePosition
            if (!hovered || (p.x === last.x && p.y === last.y))
                return
            last = p
            bar.onHover()
        }
        onHoveredChanged: if (!hovered) bar.controlsShown = false
    }

    // While the controls show, the subtitles rise above the bottom panel. The engine counts the margin in
    // pixels of a 720-line picture, whatever the item's own height.
    Binding {
        target: bar.player
        property: "subtitleMarginY"
        when: controls.visible && bar.height > 0
        value: Math.round((panel.height + 16) * 720 / bar.height)
    }

    VolumeOverlay {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: parent.height * 0.15
        player: bar.player
    }

    LoadingWidget {
        objectName: "bufferingSpinner"
        visible: bar.status === "buffering"
        width: 80
        height: 80
        anchors.centerIn: parent
    }
    NosignalWidget {
        visible: bar.status === "error"
        anchors.fill: parent
    }

    Item {
        id: controls
        objectName: "playerControls"
        anchors.fill: parent
        visible: bar.controlsShown && !bar.narrow

        Rectangle {
            id: topBar
            anchors.top: parent.top
            width: parent.width
            height: 60
            color: Qt.rgba(0, 0, 0, 0.5)
            BackBtn {
                objectName: "playerBack"
                visible: !bar.fullScreen
                title: Ui.text("back", "Back")
                anchors.left: parent.left
                anchors.leftMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                onClicked: bar.goBack()
            }
            Image {
                objectName: "leaveFullScreen"
                visible: bar.fullScreen
                source: "qrc:/assets/images/back_icon.png"
                width: 25
                fillMode: Image.PreserveAspectFit
                anchors.left: parent.left
                anchors.leftMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                ClickArea { onClicked: PlayerService.setFullScreen(bar.Window.window, false) }
            }
            Text {
                objectName: "playerTitle"
                anchors.centerIn: parent
                width: parent.width - 300
                horizontalAlignment: Text.AlignHCenter
                text: bar.title
                textFormat: Text.PlainText
                font: AppFonts.titleLarge
                color: "white"
                elide: Text.ElideRight
            }
            TimeCounter {
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        Column {
            id: volume
            width: 100
            anchors.right: parent.right
            anchors.rightMargin: 30
            anchors.bottom: panel.top
            anchors.bottomMargin: 20
            spacing: 4
            IconBtn {
                objectName: "volumeUp"
                anchors.horizontalCenter: parent.horizontalCenter
                icon: "volume_up"
                onClicked: if (bar.player.volume < 200) PlayerService.volumUp(bar.player)
            }
            Slider {
                objectName: "volumeSlider"
                anchors.horizontalCenter: parent.horizontalCenter
                orientation: Qt.Vertical
                height: 120
                from: 0
                to: 1
                focusPolicy: Qt.NoFocus
                value: bar.player ? bar.player.volume / 200 : 0
                onMoved: bar.player.setVolume(200 * value)
            }
            IconBtn {
                objectName: "volumeDown"
                anchors.horizontalCenter: parent.horizontalCenter
                icon: "volume_down"
                onClicked: if (bar.player.volume > 0) PlayerService.volumDown(bar.player)
            }
        }

        Rectangle {
            id: panel
            objectName: "controlPanel"
            anchors.bottom: parent.bottom
            width: parent.width
            height: panelColumn.implicitHeight + 20
            color: Qt.rgba(0, 0, 0, 0.5)
            Column {
                id: panelColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 10
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                spacing: 4

                Column {
                    objectName: "liveLine"
                    visible: bar.live && bar.channelInfo !== null
                    width: parent.width
                    spacing: 5
                    Row {
                        spacing: 10
                        Image {
                            id: logo
                            width: 80
                            height: 45
                            fillMode: Image.PreserveAspectFit
                            source: bar.channelInfo && bar.channelInfo.logo
                                    ? "image://picture/" + encodeURIComponent(bar.channelInfo.logo) : ""
                            DefaultImageWidget {
                                anchors.fill: parent
                                visible: logo.status !== Image.Ready
                            }
                        }
                        Text {
                            objectName: "liveTitle"
                            text: bar.channelInfo ? (bar.channelInfo.number ? bar.channelInfo.number + "   " : "")
                                                    + bar.channelInfo.title : ""
                            textFormat: Text.PlainText
                            font: AppFonts.headlineSmall
                            color: "white"
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    Item {
                        width: parent.width
                        height: 24
                        ProgramInfo {
                            objectName: "currentProgram"
                            visible: program !== null && program !== undefined
                            program: bar.channelInfo ? bar.channelInfo.current : null
                            anchors.left: parent.left
                        }
                        ProgramInfo {
                            objectName: "followingProgram"
                            visible: program !== null && program !== undefined
                            program: bar.channelInfo ? bar.channelInfo.following : null
                            anchors.right: parent.right
                        }
                    }
                }

                PlayerSeekBar {
                    objectName: "seekBar"
                    player: bar.player
                    width: parent.width
                    height: 20
                }
                PlayerIndicator {
                    player: bar.player
                    width: parent.width
                }
                Row {
                    id: transport
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 60
                    IconBtn { objectName: "previous"; icon: "skip_previous"; onClicked: bar.skipRequested(false) }
                    IconBtn { objectName: "back30"; icon: "replay_30"; onClicked: PlayerService.seekPreview(bar.player) }
                    IconBtn {
                        objectName: "playPause"
                        icon: bar.player && bar.player.playing ? "pause" : "play_arrow"
                        onClicked: bar.player.playOrPause()
                    }
                    IconBtn { objectName: "ahead30"; icon: "forward_30"; onClicked: PlayerService.seekForward(bar.player) }
                    IconBtn { objectName: "next"; icon: "skip_next"; onClicked: bar.skipRequested(true) }
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    IconBtn { objectName: "audioTracks"; icon: "music_note"; onClicked: bar.setAutioTrack() }
                    Item { width: 150; height: 1 }
                    IconBtn { objectName: "subtitles"; icon: "subtitles"; onClicked: bar.setSubtitle() }
                    Item { width: 150; height: 1 }
                    IconBtn {
                        objectName: "fullScreen"
                        icon: bar.fullScreen ? "fullscreen_exit" : "fullscreen"
                        onClicked: PlayerService.setFullScreen(bar.Window.window, !bar.fullScreen)
                    }
                }
                IconBtn {
                    objectName: "showEpisods"
                    visible: bar.kind === "episod"
                    anchors.horizontalCenter: parent.horizontalCenter
                    icon: "keyboard_arrow_down"
                    onClicked: if (bar.canShowEpisods) bar.showEpisodsRequested()
                }
            }
        }
    }
}
