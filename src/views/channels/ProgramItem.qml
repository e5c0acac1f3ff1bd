pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// One programme of a guide: its time span and title. In the catch-up list (not compact) the row under the
// pointer gets a light background and moves right by 10; the excerpt under the preview is compact. A
// programme the provider keeps a recording of is marked in the catch-up list.
Item {
    id: item

    required property string time
    required property string title
    required property bool highlighted
    property bool compact: false
    property bool playable: false

    signal tapped()

    readonly property bool hovered: !compact && hover.hovered
    readonly property real inset: compact ? 0 : 5

    implicitHeight: line.implicitHeight + (compact ? 0 : 6) + 10

    Rectangle {
        anchors.fill: parent
        anchors.bottomMargin: 10
        visible: item.hovered
        radius: 4
        color: Qt.rgba(1, 1, 1, 0.12)
    }
    Text {
        id: line
        objectName: "programLine"
        x: item.inset + (item.hovered ? 10 : 0)
        y: item.compact ? 0 : 3
        width: item.width - x - (mark.visible ? mark.width + 8 : 0)
        textFormat: Text.StyledText
        font: AppFonts.titleSmall
        elide: Text.ElideRight
        maximumLineCount: 1
        text: "<font color=\"" + (item.highlighted ? AppColors.amber : "white") + "\">" + item.time.replace(/ /g, "&nbsp;")
              + "</font><font color=\"" + item.titleColor + "\">" + item.escaped(item.title) + "</font>"
    }

    Text {
        id: mark
        objectName: "programPlayableMark"
        visible: item.playable && !item.compact
        anchors.right: parent.right
        anchors.rightMargin: 8
        y: line.y + (line.height - height) / 2
        text: "history"
        textFormat: Text.PlainText
        font.family: AppFonts.iconFamily
        font.pixelSize: 18
        color: AppColors.orangeAccent
    }

    readonly property color titleColor: highlighted ? AppColors.amber
                                                    : (compact || hovered ? "white" : "#d7ccc8")
    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }

    HoverHandler { id: hover; enabled: !item.compact; cursorShape: Qt.PointingHandCursor }
    ClickArea { onClicked: item.tapped() }
}
