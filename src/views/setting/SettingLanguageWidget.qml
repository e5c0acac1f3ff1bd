pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// The language list: one row per language with a radio mark. A row chooses its language, closes the
// dialog and runs the selection action.
Item {
    id: widget

    // [{code, name}] in the portal's order: a JavaScript array, which no QML type describes.
    required property var languages
    required property string currentCode
    required property LocalizationBloc localizationBloc
    // Runs after a row was chosen.
    property var selectionAction
    // Set by the dialog that hosts this list.
    property var dialog

    ListView {
        id: list
        objectName: "languageList"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: widget.languages
        // The keys: the dialog hands them to the list, which starts on the language in use; Up and Down move
        // the frame, Enter chooses.
        activeFocusOnTab: true
        highlightMoveDuration: 0
        currentIndex: Math.max(0, widget.languages.findIndex((language) => language.code === widget.currentCode))
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                if (currentIndex >= 0 && currentIndex < count)
                    widget.choose(widget.languages[currentIndex].code)
            } else if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
                currentIndex = Math.min(count - 1, Math.max(0, currentIndex + (event.key === Qt.Key_Down ? 1 : -1)))
            } else {
                event.accepted = false
                return
            }
            event.accepted = true
        }
        delegate: Item {
            id: row
            // One {code, name} entry of the list.
            required property var modelData
            required property int index
            readonly property bool current: modelData.code === widget.currentCode
            objectName: "languageRow:" + modelData.code
            width: ListView.view.width
            height: 40

            Rectangle {
                anchors.fill: parent
                color: hover.hovered ? Qt.rgba(1, 1, 1, 0.10) : "transparent"
            }
            Row {
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Text {
                    objectName: "languageMark"
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.current ? "radio_button_checked" : "radio_button_unchecked"
                    textFormat: Text.PlainText
                    font.family: AppFonts.iconFamily
                    font.pixelSize: 24
                    color: row.current ? AppColors.amber : AppColors.grey
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: row.width - 54
                    text: row.modelData.name
                    textFormat: Text.PlainText
                    font: AppFonts.bodyLarge
                    color: "white"
                    elide: Text.ElideRight
                }
            }
            FocusFrame { shown: list.activeFocus && row.index === list.currentIndex }
            HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
            ClickArea { onClicked: widget.choose(row.modelData.code) }
        }
    }

    function choose(code) {
        widget.localizationBloc.selectLanguage(code)
        if (widget.dialog)
            widget.dialog.close()
        if (typeof widget.selectionAction === "function")
            widget.selectionAction()
    }
}
