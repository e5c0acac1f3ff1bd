pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// Shown when an episode has played to its end: play the next one of the season, or go back to the series.
Column {
    id: offer
    objectName: "nextEpisodOffer"

    required property string nextTitle
    property var dialog
    signal playNext()
    signal leave()

    spacing: 16

    Text {
        width: 260
        horizontalAlignment: Text.AlignHCenter
        text: Ui.text("next_episode", "Next episode")
        textFormat: Text.PlainText
        font: AppFonts.titleLarge
        color: "white"
    }
    Text {
        objectName: "nextEpisodTitle"
        width: 260
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: offer.nextTitle
        textFormat: Text.PlainText
        font: AppFonts.bodyLarge
        color: AppColors.amber
    }
    NormalBtn {
        id: playButton
        objectName: "playNextEpisod"
        focus: true
        anchors.horizontalCenter: parent.horizontalCenter
        width: 250
        height: 40
        title: Ui.text("play", "Play")
        KeyNavigation.down: backButton
        onClicked: {
            if (offer.dialog)
                offer.dialog.close()
            offer.playNext()
        }
    }
    NormalBtn {
        id: backButton
        objectName: "leaveAfterEpisod"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 250
        height: 40
        title: Ui.text("back", "Back")
        KeyNavigation.up: playButton
        onClicked: {
            if (offer.dialog)
                offer.dialog.close()
            offer.leave()
        }
    }
}
