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
        delegate: Item {
            id: row
            // One {code, name} entry of the list.
            required property var modelData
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
