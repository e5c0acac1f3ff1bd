pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import Mirelo

// The key list over the window ("?" or F1); Escape, "?" or F1 closes it.
Popup {
    id: help
    objectName: "keyHelp"

    // Word key, English text, keys.
    readonly property var rows: [
        ["key_help_move", "Move between the section bar, lists, covers and buttons", "← → ↑ ↓"],
        ["key_help_open", "Open, choose, play", "Enter"],
        ["key_help_back", "Back one level, close a dialog", "Esc"],
        ["key_help_page", "A page up or down, to the first or last item", "PgUp PgDn Home End"],
        ["key_help_tab", "Next control", "Tab"],
        ["key_help_number", "Live TV: tune a channel by its number", "0–9"],
        ["key_help_last", "Live TV: the previous channel", "Backspace"],
        ["key_help_guide", "Live TV: the programme guide", "G"],
        ["key_help_zap", "Full view: channel up or down", "PgUp PgDn, Ch+ Ch−"],
        ["key_help_volume", "Player: volume", "↑ ↓, Vol+ Vol−"],
        ["key_help_seek", "Player: back or forward", "← →"],
        ["key_help_pause", "Player: play or pause", "Space, Play/Pause"],
        ["key_help_media", "Player: stop, next, previous", "Stop, Next, Previous"],
        ["key_help_tracks", "Player: sound tracks, subtitles", "A S, Audio Subtitle"],
        ["key_help_help", "This list", "? F1"],
    ]

    function toggle() {
        if (opened)
            close()
        else
            open()
    }

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    width: 760
    padding: 24
    Overlay.modal: Rectangle { color: AppColors.barrier }
    background: Rectangle {
        color: AppColors.darkGrey
        radius: 12
        border.width: 2
        border.color: AppColors.orangeAccent
    }

    contentItem: FocusScope {
        implicitHeight: column.implicitHeight
        focus: true
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_F1 || event.text === "?") {
                help.close()
                event.accepted = true
            }
        }
        Column {
            id: column
            width: parent.width
            spacing: 8
            Text {
                objectName: "keyHelpTitle"
                text: Util.words["key_help_title"] ?? "Keys"
                textFormat: Text.PlainText
                font: AppFonts.titleLarge
                color: AppColors.orangeAccent
            }
            Repeater {
                model: help.rows
                Row {
                    id: line
                    // One [word key, English text, keys] row of the table, a JavaScript array.
                    required property var modelData
                    spacing: 16
                    Text {
                        width: 220
                        text: line.modelData[2]
                        textFormat: Text.PlainText
                        font.family: AppFonts.family
                        font.pixelSize: 17
                        font.weight: AppFonts.fontWeightBold
                        color: "white"
                    }
                    Text {
                        width: column.width - 236
                        text: Util.words[line.modelData[0]] ?? line.modelData[1]
                        textFormat: Text.PlainText
                        font.family: AppFonts.family
                        font.pixelSize: 17
                        color: "white"
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}
