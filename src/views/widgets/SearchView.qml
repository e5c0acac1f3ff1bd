pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Mirelo

// The search box of the browsers: every change of the text goes to the episodes state for "episod", to the
// content state otherwise; the screens filter, not the box. Shows the served state's search text when created.
TextField {
    id: box

    // "channel", "movie", "series" or "episod".
    required property string kind
    property ContentBloc contentBloc
    property EpisodsBloc episodsBloc
    // Off while the box takes over the state's text, which needs no new search.
    property bool ready: false
    // The state's search text as last seen, to tell its clearing from a search still under way.
    property string shownStateText: ""

    function search(text) {
        if (kind === "episod") {
            if (episodsBloc)
                episodsBloc.search(text)
        } else if (contentBloc) {
            contentBloc.search(text)
        }
    }

    function stateText() {
        return kind === "episod" ? (episodsBloc ? episodsBloc.searchText : "")
                                 : (contentBloc ? contentBloc.searchText : "")
    }

    Component.onCompleted: {
        const current = stateText()
        if (current !== "")
            text = current
        shownStateText = current
        ready = true
    }

    // A search cleared elsewhere (Escape on the screen) empties the box too. Only the state's own change from
    // a text to none is followed: while the user types, the state still holds the earlier text for a moment.
    Connections {
        target: box.kind === "episod" ? box.episodsBloc : box.contentBloc
        function onStateChanged() {
            const current = box.stateText()
            if (current === "" && box.shownStateText !== "" && box.text !== "") {
                box.ready = false
                box.text = ""
                box.ready = true
            }
            box.shownStateText = current
        }
    }

    onTextChanged: if (ready) search(text)
    onAccepted: focus = false

    implicitHeight: 35
    leftPadding: 36
    rightPadding: 10
    verticalAlignment: TextInput.AlignVCenter
    font: AppFonts.bodyMedium
    color: "white"
    placeholderText: Util.words["search"] ?? "Search..."
    placeholderTextColor: Qt.rgba(1, 1, 1, 0.54)
    selectByMouse: true
    background: Rectangle {
        radius: 8
        color: "transparent"
        border.width: 1
        border.color: "white"
        Text {
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: "search"
            textFormat: Text.PlainText
            font.family: AppFonts.iconFamily
            font.pixelSize: 20
            color: "white"
        }
    }
}
