pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// The page of one movie or series: cover, rating and details beside the buttons; for a series the seasons
// and the episodes of the selected one in a row. The controller loads the details once.
FocusScope {
    id: screen
    objectName: "contentDetailScreen"

    // "movie" or "series", and the item's id in the content state.
    required property string kind
    required property string contentId
    required property ContentBloc contentBloc
    required property EpisodsBloc episodsBloc
    required property ThemeBloc themeBloc

    readonly property alias controller: controller
    readonly property bool isSeries: kind === "series"

    focus: true

    ContentDetailController {
        id: controller
        contentBloc: screen.contentBloc
        episodsBloc: screen.episodsBloc
        kind: screen.kind
        contentId: screen.contentId
        onFailed: (message) => Ui.showToast(message)
    }
    Component.onCompleted: controller.load()

    function goBack() {
        controller.leave()
        Navigator.goBack()
    }

    // A movie plays itself; a series plays episode `index` of the selected season.
    function goToPlayer(index) {
        if (!isSeries) {
            Navigator.openPlayer("movie", contentId)
            return
        }
        const episodId = controller.playEpisod(index)
        if (episodId !== "")
            Navigator.openPlayer("episod", episodId)
    }

    function selectSeason(index) {
        controller.selectSeason(index)
        scrollEpisods(0, 300)
        // The closing dialog would leave the keys nowhere: Enter and Escape stay with the page.
        forceActiveFocus()
    }

    // The arrows move the row by as many episodes as it shows (the last one may be cut by a few pixels), so
    // that none is skipped whatever the width.
    function skipEpisods(forward) {
        controller.skipEpisods(forward)
        const shown = Math.max(1, Math.round((episodRow.width + 5) / (250 + 5)))
        const from = episodScroll.running ? episodScroll.to : episodRow.contentX
        const first = Math.round(from / (250 + 5))
        scrollEpisods(Math.max(0, first + (forward ? shown : -shown)), 400)
    }

    function scrollEpisods(position, duration) {
        const end = Math.max(0, episodRow.contentWidth - episodRow.width)
        episodScroll.to = Math.min(position * (250 + 5), end)
        episodScroll.duration = duration
        episodScroll.restart()
    }

    function selectSeasonDialog() {
        Ui.openDialog(screen, {
            content: Qt.createComponent("SeasonDialog.qml"), dialogWidth: 300, dialogHeight: 300, payload: screen
        })
    }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape) {
            screen.goBack()
            event.accepted = true
        } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            // A series whose seasons are not there (yet) has nothing to play.
            if (!screen.isSeries || episods.count > 0)
                screen.goToPlayer(0)
            event.accepted = true
        } else if (event.key === Qt.Key_Down || event.key === Qt.Key_Right
                   || event.key === Qt.Key_Up || event.key === Qt.Key_Left) {
            // The arrows walk the page's buttons in their Tab order (the episode row handles its own).
            const from = screen.Window.activeFocusItem ?? screen
            // With nothing framed yet, every arrow frames the page's first button: going back from the page
            // itself would leave the page's chain.
            const forward = event.key === Qt.Key_Down || event.key === Qt.Key_Right || from === screen
            const next = from.nextItemInFocusChain(forward)
            if (next && next !== from)
                next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
            event.accepted = true
        }
    }

    // Episode `index` of the row takes the keys, scrolled into sight.
    function focusEpisod(index) {
        if (index < 0 || index >= episodRow.count)
            return
        episodRow.positionViewAtIndex(index, ListView.Contain)
        const item = episodRow.itemAtIndex(index)
        if (item)
            item.button.forceActiveFocus()
    }

    NumberAnimation {
        id: episodScroll
        target: episodRow
        property: "contentX"
        easing.type: Easing.InOutQuad
    }

    EpisodListModel {
        id: episods
        episodsBloc: screen.episodsBloc
    }

    BackgroundWidget {
        anchors.fill: parent
        theme: screen.themeBloc.theme
    }

    Row {
        x: 10
        y: 10
        spacing: 10
        BackBtn {
            objectName: "detailBack"
            anchors.verticalCenter: parent.verticalCenter
            onClicked: screen.goBack()
        }
        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 100
            fillMode: Image.PreserveAspectFit
            source: "qrc:/assets/images/logo.png"
        }
    }

    Item {
        id: frame
        x: 50 + 30
        y: 100 + 30
        width: screen.width - 100 - 60
        height: screen.height - 130 - 60

        Column {
            id: overview
            width: 300
            spacing: 20

            Item {
                width: 300
                height: 400
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: -3
                    radius: 9
                    color: Qt.rgba(1, 1, 1, 0.08)
                }
                Image {
                    anchors.fill: parent
                    visible: cover.status !== Image.Ready
                    source: "qrc:/assets/images/default_img.png"
                    fillMode: Image.Stretch
                }
                Image {
                    id: cover
                    objectName: "detailCover"
                    anchors.fill: parent
                    source: controller.icon !== "" ? "image://picture/" + encodeURIComponent(controller.icon) : ""
                    sourceSize.width: 300
                    sourceSize.height: 400
                    fillMode: Image.Stretch
                    asynchronous: true
                }
            }
            RatingStars {
                objectName: "detailRating"
                rating: controller.rating
            }
        }

        Row {
            id: movieColumn
            visible: !screen.isSeries
            x: overview.width + 30
            width: frame.width - x
            spacing: 20
            Column {
                width: parent.width - movieButtons.width - 20
                spacing: 10
                Text {
                    objectName: "detailTitle"
                    width: parent.width
                    text: controller.title
                    textFormat: Text.PlainText
                    font: AppFonts.headlineMedium
                    color: "white"
                    wrapMode: Text.Wrap
                }
                Item { width: 1; height: 10 }
                DetailItem {
                    width: parent.width
                    label: Util.words["release_date"] ?? "Release Date"
                    value: controller.releaseDate
                }
                DetailItem {
                    width: parent.width
                    label: Util.words["director"] ?? "Director"
                    value: controller.director
                }
                Item { width: 1; height: 10 }
                DetailItem {
                    width: parent.width
                    label: Util.words["length"] ?? "Length"
                    value: controller.duration
                }
                DetailItem {
                    width: parent.width
                    label: Util.words["cast"] ?? "Cast"
                    value: controller.cast
                }
                Item { width: 1; height: 10 }
                Text {
                    objectName: "detailPlot"
                    width: parent.width
                    height: 120
                    text: controller.plot
                    textFormat: Text.PlainText
                    font: AppFonts.bodyMedium
                    color: "white"
                    wrapMode: Text.Wrap
                    maximumLineCount: 5
                    elide: Text.ElideRight
                }
            }
            DetailButtons {
                id: movieButtons
                anchors.verticalCenter: parent.verticalCenter
                controller: screen.controller
                onWatch: screen.goToPlayer(0)
            }
        }

        // Drawn from the episodes state: empty while it holds no seasons.
        Column {
            id: seriesColumn
            visible: screen.isSeries && controller.seasonTitles.length > 0
            x: overview.width + 30
            width: frame.width - x

            Row {
                width: seriesColumn.width
                height: 64
                spacing: 5
                Image {
                    objectName: "episodsLeft"
                    y: 5
                    width: 15
                    height: 30
                    source: "qrc:/assets/images/arrow-left.png"
                    ClickArea { onClicked: screen.skipEpisods(false) }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                }
                ListView {
                    id: episodRow
                    objectName: "episodRow"
                    width: seriesColumn.width - 2 * 15 - 10
                    height: 64
                    orientation: ListView.Horizontal
                    spacing: 5
                    clip: true
                    // Every episode can be reached: dragged, with the wheel, and with the arrows.
                    boundsBehavior: Flickable.StopAtBounds
                    model: episods
                    WheelHandler {
                        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
                        onWheel: (event) => {
                            const delta = event.angleDelta.y !== 0 ? event.angleDelta.y : event.angleDelta.x
                            const end = Math.max(0, episodRow.contentWidth - episodRow.width)
                            episodRow.contentX = Math.max(0, Math.min(end, episodRow.contentX - delta))
                        }
                    }
                    delegate: Item {
                        id: episod
                        required property int index
                        required property string episodId
                        required property string title
                        required property real progress
                        readonly property int doneWeight: Math.floor(progress * 10)
                        readonly property int restWeight: Math.floor((1 - progress) * 10)
                        readonly property alias button: button
                        width: 250
                        height: 64
                        NormalBtn {
                            id: button
                            objectName: "episodButton" + episod.index
                            width: parent.width
                            height: 40
                            Keys.onLeftPressed: screen.focusEpisod(episod.index - 1)
                            Keys.onRightPressed: screen.focusEpisod(episod.index + 1)
                            onActiveFocusChanged: if (activeFocus) episodRow.positionViewAtIndex(episod.index, ListView.Contain)
                            fillColor: "#5d4037"
                            borderColor: episod.index === controller.selectedEpisodIndex ? AppColors.orangeAccent
                                                                                          : "transparent"
                            // Read in the binding so that the label follows a change of season.
                            title: controller.selectedSeasonIndex >= 0 ? controller.episodLabel(episod.index) : ""
                            onClicked: screen.goToPlayer(episod.index)
                        }
                        // The episode's own title, when the record has one.
                        Text {
                            objectName: "episodTitle" + episod.index
                            y: 42
                            width: parent.width
                            visible: episod.title !== ""
                            text: episod.title
                            textFormat: Text.PlainText
                            font.family: AppFonts.family
                            font.pixelSize: 13
                            color: "white"
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignHCenter
                        }
                        Row {
                            objectName: "episodProgress"
                            y: 40 - height
                            width: parent.width
                            height: 3
                            visible: episod.progress > 0
                            readonly property int total: Math.max(1, episod.doneWeight + episod.restWeight)
                            Rectangle {
                                width: parent.width * episod.doneWeight / parent.total
                                height: 3
                                color: AppColors.amber
                            }
                            Rectangle {
                                width: parent.width * episod.restWeight / parent.total
                                height: 3
                                color: AppColors.grey
                            }
                        }
                    }
                }
                Image {
                    objectName: "episodsRight"
                    y: 5
                    width: 15
                    height: 30
                    source: "qrc:/assets/images/arrow-right.png"
                    ClickArea { onClicked: screen.skipEpisods(true) }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                }
            }
            Item { width: 1; height: 20 }
            Text {
                objectName: "seriesTitle"
                width: seriesColumn.width
                text: controller.title
                textFormat: Text.PlainText
                font: AppFonts.headlineMedium
                color: "white"
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: 20 }
            Item {
                width: 200
                height: 40
                NormalBtn {
                    objectName: "seasonButton"
                    anchors.fill: parent
                    fillColor: "#4caf50"
                    title: controller.seasonTitle + "  "
                    onClicked: screen.selectSeasonDialog()
                }
                Text {
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: "arrow_drop_down"
                    textFormat: Text.PlainText
                    font.family: AppFonts.iconFamily
                    font.pixelSize: 22
                    color: "white"
                }
            }
            Item { width: 1; height: 10 }
            DetailItem {
                width: seriesColumn.width
                label: Util.words["release_date"] ?? "Release Date"
                value: controller.seasonReleaseDate
            }
            Item { width: 1; height: 20 }
            Row {
                width: seriesColumn.width
                spacing: 20
                Text {
                    objectName: "detailPlot"
                    width: parent.width - seriesButtons.width - 20
                    text: controller.plot
                    textFormat: Text.PlainText
                    font: AppFonts.bodyMedium
                    color: "white"
                    wrapMode: Text.Wrap
                    maximumLineCount: 7
                    elide: Text.ElideRight
                }
                DetailButtons {
                    id: seriesButtons
                    anchors.verticalCenter: parent.verticalCenter
                    controller: screen.controller
                }
            }
        }
    }

    LoadingWidget {
        objectName: "detailLoading"
        anchors.centerIn: parent
        width: 80
        height: 80
        visible: controller.loading
    }
}
