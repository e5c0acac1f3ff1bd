pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Mirelo

// A titled text field; amber border when the entry is not valid.
Column {
    id: input

    property string title
    property alias text: field.text
    property string hint
    property bool valid: true
    property bool hiddenText: false
    readonly property alias field: field

    signal changed(string text)

    spacing: 10

    Text {
        text: input.title
        textFormat: Text.PlainText
        font: AppFonts.bodyLarge
        color: "white"
    }

    TextField {
        id: field
        objectName: "field"
        width: input.width
        height: 40
        leftPadding: 15
        rightPadding: 10
        bottomPadding: 10
        topPadding: 8
        font: AppFonts.bodyLarge
        color: "white"
        placeholderText: input.hint
        placeholderTextColor: Qt.rgba(1, 1, 1, 0.54)
        echoMode: input.hiddenText ? TextInput.Password : TextInput.Normal
        passwordCharacter: "•"
        selectByMouse: true
        background: Rectangle {
            radius: 20
            color: "transparent"
            border.width: 1.5
            border.color: input.valid ? Qt.rgba(1, 1, 1, 0.3) : AppColors.amber
        }
        onTextEdited: input.changed(text)
        onAccepted: focus = false
    }
}
