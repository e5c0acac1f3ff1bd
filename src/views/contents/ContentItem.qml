pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// One cover card of the browser's grid: cover, title box, progress bar and marks. The card lifts while it is
// the highlighted one. Opening is the browser's (it knows the category and guards against a second page).
Item {
    id: card

    required property int index
    required property string contentId
    required property string title
    required property string icon
    required property bool liked
    required property bool watched
    required property real progress
    required property bool adult
    required property bool categoryAdult
    required property real imageHeight
    required property bool large
    required property bool highlighted
    // False while the grid skims past: the cover is not asked for (the grey stand-in shows).
    property bool showCover: true
    // The keys are on this card.
    property bool keyFocus: false

    // The mouse entered the card.
    signal hoverEntered()
    // Clicked: the browser decides whether to ask for the PIN and opens the detail screen.
    signal selected()

    readonly property real titleHeight: large ? 60 : 50

    // The progress bar's two weights, in tenths, as whole numbers.
    readonly property int doneWeight: Math.floor(progress * 10)
    readonly property int restWeight: Math.floor((1 - progress) * 10)

    Item {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.bottom: parent.bottom
        anchors.bottomMargin: card.highlighted ? 15 : 0
        height: card.imageHeight + card.titleHeight

        // A soft light shadow in one box: a faint outer ring (the border) around a lighter inner field, as
        // two stacked boxes would draw it. An effect layer per card costs too much when the scene is drawn
        // in software.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -4
            radius: 12
            border.width: 2
            border.color: Qt.rgba(1, 1, 1, 0.04)
            // 0.06 over 0.04 of white
            color: Qt.rgba(1, 1, 1, 0.0976)
        }

        Rectangle {
            id: titleBox
            objectName: "cardTitleBox"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: card.titleHeight + 8
            radius: 8
            color: card.highlighted ? AppColors.orangeAccent : "#141414"
            Text {
                anchors.fill: parent
                anchors.topMargin: 8 + 5
                anchors.margins: 5
                text: card.title
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.family: AppFonts.family
                font.pixelSize: card.large ? 15 : 13
                color: "white"
            }
        }

        // The cover comes with its top corners rounded like the card's.
        Item {
            anchors.left: parent.left
            anchors.right: parent.right
            height: card.imageHeight

            // Rounded at the top only: the lower corners go on under the title box.
            Item {
                anchors.fill: parent
                clip: true
                visible: cover.status !== Image.Ready
                DefaultImageWidget {
                    width: parent.width
                    height: parent.height + 8
                    radius: 8
                }
            }
            Image {
                id: cover
                objectName: "cardCover"
                anchors.fill: parent
                source: card.showCover && card.icon !== ""
                        ? "image://cover/" + Math.round(8 * Screen.devicePixelRatio) + "/"
                          + encodeURIComponent(card.icon)
                        : ""
                // Decoded at the size shown, not at the picture's own size.
                sourceSize.width: Math.ceil(width)
                sourceSize.height: Math.ceil(height)
                asynchronous: true
                visible: status === Image.Ready
            }
        }

        Rectangle {
            objectName: "progressBar"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: titleBox.top
            anchors.bottomMargin: -8
            height: 5
            visible: card.progress > 0
            color: AppColors.red
            readonly property int total: Math.max(1, card.doneWeight + card.restWeight)
            Rectangle {
                id: done
                objectName: "progressDone"
                width: parent.width * card.doneWeight / parent.total
                height: parent.height
                color: AppColors.amber
            }
            Rectangle {
                objectName: "progressRest"
                x: done.width
                width: parent.width * card.restWeight / parent.total
                height: parent.height
                color: AppColors.grey
            }
        }

        FocusFrame {
            anchors.margins: -6
            radius: 12
            shown: card.keyFocus
        }

        LikedWatchdWidget {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            liked: card.liked
            watched: card.watched
        }
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
        onHoveredChanged: if (hovered) card.hoverEntered()
    }
    ClickArea { onClicked: card.selected() }
}
