pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// One channel row: number (the playlist's, else the position), logo, title and, when liked, a star. The
// selected row is framed in white; the row under the pointer is lighter. A channel with an adult title
// outside an adult category asks for the PIN before `tapped` is emitted.
Item {
    id: row

    required property string number
    required property string title
    required property string icon
    required property string logoSource
    required property bool liked
    required property bool adult
    required property bool categoryAdult
    required property bool selected
    // The keys are on this row.
    property bool keyFocus: false
    // Whether the category the list shows is an adult one (its PIN was asked to open it).
    required property bool selectedCategoryAdult
    required property string channelId
    // The provider's own programme on air, a map the list model's role gives (or nothing): no QML type describes it.
    required property var providerNow
    // The programme on air: its title and how far it has run.
    readonly property var onAir: GuideRows.revision >= 0 ? GuideRows.now(channelId, providerNow) : ({})

    signal tapped()

    function activate() {
        if (Util.openingAsksPin(selectedCategoryAdult, adult, categoryAdult))
            Ui.showLockAlert(row, () => row.tapped())
        else
            row.tapped()
    }

    implicitHeight: 50 + 6

    Rectangle {
        objectName: "channelBox"
        anchors.fill: parent
        anchors.margins: 3
        anchors.leftMargin: 5
        anchors.rightMargin: 5
        radius: 6
        color: Qt.rgba(1, 1, 1, hover.hovered ? 0.24 : 0.10)
        border.width: row.selected ? 1.5 : 0
        border.color: "white"

        Row {
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: row.number
                textFormat: Text.PlainText
                font: AppFonts.bodyMedium
                color: "white"
            }
            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: 25
                height: 25
                Image {
                    id: logo
                    anchors.fill: parent
                    objectName: "channelLogo"
                    source: row.logoSource
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    sourceSize.width: 50
                    sourceSize.height: 50
                }
                DefaultImageWidget {
                    anchors.fill: parent
                    visible: logo.status !== Image.Ready
                }
            }
            Text {
                objectName: "channelTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - x - (star.visible ? star.width + 10 : 0)
                       - (nowTitle.visible ? nowTitle.width + 10 : 0)
                text: row.title
                textFormat: Text.PlainText
                font: AppFonts.bodyMedium
                color: "white"
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                id: nowTitle
                objectName: "channelNowTitle"
                visible: text !== ""
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width * 0.4)
                text: row.onAir.title ?? ""
                textFormat: Text.PlainText
                font: AppFonts.bodySmall
                color: Qt.rgba(1, 1, 1, 0.7)
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                id: star
                objectName: "channelStar"
                visible: row.liked
                anchors.verticalCenter: parent.verticalCenter
                text: "star"
                textFormat: Text.PlainText
                font.family: AppFonts.iconFamily
                font.pixelSize: 20
                color: AppColors.orangeAccent
            }
        }
    }

    Rectangle {
        objectName: "channelNowProgress"
        visible: row.onAir.progress !== undefined
        x: 8
        y: parent.height - 6
        width: (parent.width - 16) * (row.onAir.progress ?? 0)
        height: 2
        color: AppColors.orangeAccent
    }

    FocusFrame {
        anchors.margins: 1
        shown: row.keyFocus
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    ClickArea { onClicked: row.activate() }
}
