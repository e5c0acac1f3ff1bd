pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Mirelo
import Mirelo.Player

// A recorded programme of a live channel over the whole window, with a player of its own; previous and
// next step through the channel's guide. Opened with Navigator.openCatchUpPlayer(channelId, programId); the
// programme itself is the one the content state has selected.
FocusScope {
    id: screen
    objectName: "catchUpPlayerScreen"

    required property ContentBloc contentBloc
    required property string channelId
    required property string programId

    readonly property alias player: player
    readonly property alias channelPlayer: channelPlayer

    // Set while the page slides off the stack: the recording stops at once instead of playing on under the
    // lists' preview, which starts again as soon as the page is popped.
    property bool leaving: false
    StackView.onDeactivating: leaving = true
    StackView.onActivating: leaving = false

    focus: true

    MpvPlayer {
        id: player
        Component.onCompleted: PlayerService.keepVolume(player)
        subtitleFont: AppFonts.titleMedium.family
        subtitleBackground: PlayerTheme.subtitleBackground
        subtitleMarginX: 16
        subtitleMarginY: 24
    }

    ChannelPlayer {
        id: channelPlayer
        anchors.fill: parent
        focus: true
        player: player
        contentBloc: screen.contentBloc
        channelId: screen.channelId
        mode: "program"
        fullWindow: true
        suspended: screen.leaving
        onBackRequested: Navigator.goBack()
    }
}
