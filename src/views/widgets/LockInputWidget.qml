pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Mirelo

// The PIN field: hidden digits, red border when the code was wrong. Four characters unless the caller
// allows more (a lock code from the portal may be longer).
TextField {
    id: field

    property bool active: activeFocus
    property bool valid: true
    property int maxLength: 4

    signal submitted(string text)

    implicitHeight: 45
    leftPadding: 20
    topPadding: 5
    maximumLength: maxLength
    inputMethodHints: Qt.ImhDigitsOnly
    echoMode: TextInput.Password
    passwordCharacter: "•"
    horizontalAlignment: TextInput.AlignHCenter
    font.family: AppFonts.family
    font.pixelSize: 20
    font.weight: AppFonts.fontWeightMedium
    font.letterSpacing: 20
    color: "white"
    placeholderText: "****"
    placeholderTextColor: Qt.rgba(1, 1, 1, 0.54)
    background: Rectangle {
        radius: 4
        color: field.active ? Qt.rgba(0, 0, 0, 0.54) : Qt.rgba(1, 1, 1, 0.10)
        border.width: 2
        border.color: field.valid ? "white" : AppColors.red
    }
    onAccepted: {
        focus = false
        submitted(text)
    }
}
