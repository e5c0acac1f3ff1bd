pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// The marks over a cover card's top edge: an eye at the left when watched, a star at the right when liked.
Item {
    id: marks

    required property bool liked
    required property bool watched

    implicitHeight: 40

    Text {
        objectName: "watchedMark"
        x: 4
        y: 20
        visible: marks.watched
        text: "visibility"
        textFormat: Text.PlainText
        font.family: AppFonts.iconFamily
        font.pixelSize: 20
        color: AppColors.amber
    }
    Text {
        objectName: "likedMark"
        anchors.right: parent.right
        anchors.rightMargin: 4
        y: 2
        visible: marks.liked
        text: "star"
        textFormat: Text.PlainText
        font.family: AppFonts.iconFamily
        font.pixelSize: 20
        color: AppColors.amber
    }
}
