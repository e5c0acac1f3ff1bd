pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Mirelo
import Mirelo.Player

// One movie or series episode over the whole window, with the control bar over the picture, the resume
// offer, stepping within the category or season and, for episodes, the season's strip. A page of the
// window's stack, opened with Navigator.openPlayer(kind, itemId).
FocusScope {
    id: screen
    objectName: "playerScreen"

    required property ContentBloc contentBloc
    required property EpisodsBloc episodsBloc
    // "movie" or "episod", and the item's id in the content or episodes state.
    required property string kind
    required property string itemId
    property bool showEpisodList: false

    readonly property alias player: player
    readonly property alias controller: controller
    readonly property bool fullScreen: Window.window ? Window.window.visibility === Window.FullScreen : false

    function goBack() {
        controller.addToContinue()
        if (fullScreen) {
            PlayerService.setFullScreen(Window.window, false)
            return
        }
        Navigator.goBack()
    }

    function onEpisodChosen(index) {
        showEpisodList = false
        controlBar.forceActiveFocus()
        if (index >= 0)
            controller.onSkip(true, index)
    }

    // At the end: back to the detail page, or for an episode with one after it, the offer to play it.
    function onFinished(nextTitle) {
        if (nextTitle === "") {
            leaveAfterEnd()
            return
        }
        const dialog = Ui.openDialog(screen, {
            content: nextOfferBody, dialogWidth: 300, dialogHeight: 260, boxColor: "#212121",
            contentPadding: Qt.rect(20, 20, 20, 20), payload: nextTitle
        })
        if (dialog)
            dialog.closed.connect(() => controlBar.forceActiveFocus())
    }
    function leaveAfterEnd() {
        if (fullScreen)
            PlayerService.setFullScreen(Window.window, false)
        Navigator.goBack()
    }

    function showResumeAlert(second, timeText) {
        resume.second = second
        resume.timeText = timeText
        const dialog = Ui.openDialog(screen, {
            content: resumeBody, dialogWidth: 300, dialogHeight: 300, boxColor: "#212121",
            contentPadding: Qt.rect(20, 20, 20, 20)
        })
        if (dialog)
            dialog.closed.connect(() => controlBar.forceActiveFocus())
    }

    focus: true
    Component.onCompleted: controller.start()

    MpvPlayer {
        id: player
        Component.onCompleted: PlayerService.keepVolume(player)
        subtitleFontSize: controller.subtitleSize
        subtitleFont: AppFonts.titleMedium.family
        subtitleBackground: PlayerTheme.subtitleBackground
        subtitleMarginX: 20
        subtitleMarginY: 20
    }

    PlayerScreenController {
        id: controller
        contentBloc: screen.contentBloc
        episodsBloc: screen.episodsBloc
        player: player
        kind: screen.kind
        itemId: screen.itemId
        onResumeRequested: (second, timeText) => screen.showResumeAlert(second, timeText)
        onFinished: (nextTitle) => screen.onFinished(nextTitle)
    }

    // Media keys and the screensaver follow this player while the page is open.
    MediaSessionEntry {
        player: player
        fullWindow: true
        title: controller.title
        artUrl: controller.cover
        canGoNext: true
        canGoPrevious: true
        onNextRequested: controller.onSkip(true, -1)
        onPreviousRequested: controller.onSkip(false, -1)
    }

    Rectangle { anchors.fill: parent; color: "black" }

    MpvVideoItem {
        id: video
        anchors.fill: parent
        player: player
    }

    PlayerControlBar {
        id: controlBar
        anchors.fill: parent
        player: player
        kind: screen.kind
        title: controller.title
        canShowEpisods: screen.kind === "episod"
        onBackRequested: screen.goBack()
        onSkipRequested: (next) => controller.onSkip(next, -1)
        onShowEpisodsRequested: screen.showEpisodList = true
    }

    // Built each time it is shown, so that it starts on the episode selected at that moment.
    ComponentHost {
        id: episodList
        active: screen.showEpisodList
        fillItem: false
        anchors.bottom: parent.bottom
        width: parent.width
        height: episodList.item ? episodList.item.height : 0
        sourceComponent: PlayerEpisodList {
            width: episodList.width
            episods: controller.episods
            stateSelectedIndex: controller.selectedEpisodIndex
            onChosen: (index) => screen.onEpisodChosen(index)
        }
        onLoaded: episodList.item.forceActiveFocus()
    }

    Component {
        id: nextOfferBody
        NextEpisodOffer {
            nextTitle: dialog ? dialog.payload : ""
            onPlayNext: controller.onSkip(true, -1)
            onLeave: screen.leaveAfterEnd()
        }
    }

    QtObject {
        id: resume
        property int second: 0
        property string timeText
    }
    Component {
        id: resumeBody
        Column {
            id: body
            objectName: "resumeDialog"
            property var dialog
            spacing: 16
            Text {
                width: 260
                horizontalAlignment: Text.AlignHCenter
                text: Ui.text("resume", "Resume")
                textFormat: Text.PlainText
                font: AppFonts.titleLarge
                color: "white"
            }
            Text {
                width: 260
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: Ui.text("resume_plyaback_from_ast_position", "Resume playback from last position?")
                textFormat: Text.PlainText
                font: AppFonts.bodyLarge
                color: "white"
            }
            Text {
                objectName: "resumeTime"
                width: 260
                horizontalAlignment: Text.AlignHCenter
                text: resume.timeText
                textFormat: Text.PlainText
                font: AppFonts.headlineMedium
                color: AppColors.amber
            }
            NormalBtn {
                objectName: "resumeOk"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 250
                height: 40
                title: Ui.text("ok", "Ok")
                onClicked: {
                    if (body.dialog)
                        body.dialog.close()
                    player.seek(resume.second)
                }
            }
            NormalBtn {
                objectName: "resumeCancel"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 250
                height: 40
                title: Ui.text("cancel", "Cancel")
                onClicked: if (body.dialog) body.dialog.close()
            }
        }
    }
}
