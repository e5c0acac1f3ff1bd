pragma ComponentBehavior: Bound
import QtQuick
import Mirelo
import Mirelo.Player

// A live channel, or in "program" mode a recording of one of its programmes, in whatever area the owner
// gives it, with the control bar over the picture (only the spinner and the no-signal picture when the area
// is narrow). The owner's player is used and never released here. In "program" mode the skip buttons step
// through the guide.
Item {
    id: view

    required property MpvPlayer player
    required property ContentBloc contentBloc
    required property string channelId
    // "channel" or "program".
    required property string mode
    // While set the stream is let go (another view plays over this one).
    property bool suspended: false
    // The channel's number in the list it was chosen from.
    property string number
    // For the desktop's media keys: whether the picture covers the window, and whether it is in sight.
    property bool fullWindow: false
    property bool inSight: true

    readonly property alias playback: playback
    readonly property alias video: video
    readonly property alias controlBar: controlBar

    signal backRequested()
    signal skipRequested(bool next)

    function skip(next) {
        if (view.mode === "program")
            playback.onProgramSkip(next)
        else
            view.skipRequested(next)
    }

    // The info panel's now and next move on with the clock.
    Timer {
        interval: 30000
        repeat: true
        running: view.visible && view.channelId !== ""
        onTriggered: playback.refreshInfo()
    }

    ChannelPlayback {
        id: playback
        player: view.player
        contentBloc: view.contentBloc
        channelId: view.channelId
        mode: view.mode
        suspended: view.suspended
        onToastRequested: (text) => Ui.showToast(text)
    }

    Rectangle { anchors.fill: parent; color: "black" }

    MpvVideoItem {
        id: video
        objectName: "channelVideo"
        anchors.fill: parent
        player: view.player
    }

    Text {
        objectName: "licenceNotice"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: playback.needsLicence
        text: Ui.text("channel_needs_licence", "This channel needs a decryption licence that Mirelo cannot use")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: "white"
        font.pixelSize: 20
    }

    PlayerControlBar {
        id: controlBar
        anchors.fill: parent
        player: view.player
        kind: view.mode
        title: playback.title
        // The list's number where the playlist gives the channel none.
        channelInfo: {
            const info = playback.info
            if (!info || !info.title)
                return null
            if (info.number || !view.number)
                return info
            const shown = Object.assign({}, info)
            shown.number = view.number
            return shown
        }
        onBackRequested: view.backRequested()
        onSkipRequested: (next) => view.skip(next)
    }

    MediaSessionEntry {
        player: view.player
        fullWindow: view.fullWindow
        active: view.inSight && !view.suspended && view.channelId !== ""
        noSignal: controlBar.status === "error"
        title: playback.title
        canGoNext: true
        canGoPrevious: true
        onNextRequested: view.skip(true)
        onPreviousRequested: view.skip(false)
    }
}
