pragma ComponentBehavior: Bound
import QtQuick
import Mirelo
import Mirelo.Player

// The Live TV section: categories and channels side by side, the search box, and the selected channel's
// preview with its title, guide excerpt, catch-up and favourite buttons. The preview grows into the full
// view by moving and resizing the one video item (a player draws through one render context only).
FocusScope {
    id: screen
    objectName: "channelsScreen"

    required property ContentBloc contentBloc
    required property LockedCategories lockedCategories

    readonly property alias controller: controller
    readonly property alias player: player
    readonly property alias channelPlayer: channelPlayer

    // The home screen hides its top bar while this is set.
    signal fullScreenRequested(bool on)

    // Escape on the home page.
    function resetSection() { controller.goBack() }

    function onPlayerBack() {
        if (controller.fullView)
            controller.closeFullView()
        else
            controller.goBack()
    }

    function showCatchUp() {
        if (!controller.showCatchUp())
            return
        Ui.openDialog(screen, { content: catchUpBody, dialogWidth: 600, dialogHeight: 600 })
    }

    function openGuide() {
        if (!controller.fullView && !controller.loading) {
            guideRecordingRow = -1
            guideLoader.active = true
        }
    }

    // The row of a recording chosen on the guide, while it plays: leaving it comes back to the guide, on
    // that programme, with its channel selected here.
    property int guideRecordingRow: -1
    function returnToGuide() {
        const row = guideRecordingRow
        if (row < 0 || row >= channelList.count)
            return
        // The PIN, where the channel asks for one, was given before the recording played.
        controller.moveSelectionTo(row)
        channelList.positionViewAtIndex(row, ListView.Contain)
        guideLoader.active = true
    }
    // Runs `action` on `row`'s channel, after the PIN where opening that row asks for it: a typed number,
    // the previous channel, and what the guide opens (the channel in full view, a recording).
    function afterPin(row, action) {
        if (controller.rowAsksPin(row))
            Ui.showLockAlert(screen, action)
        else
            action()
    }

    // Down from the section bar.
    function enterFromTop() { categoryList.forceActiveFocus() }

    // A typed number or the previous channel.
    function tune(row) {
        if (row >= 0)
            afterPin(row, () => controller.tuneRow(row))
    }
    // The keys move the selection; the preview follows once it rests.
    function moveTo(row) {
        if (row < 0 || row >= channelList.count || row === controller.channelRow)
            return
        if (controller.rowAsksPin(row))
            Ui.showLockAlert(screen, () => controller.tuneRow(row))
        else
            controller.moveSelectionTo(row)
        channelList.positionViewAtIndex(row, ListView.Contain)
    }

    focus: true
    // The preview's control bar takes the keys when it is made; they belong to the lists until the full view.
    Component.onCompleted: Qt.callLater(() => {
        if (!controller.fullView)
            categoryList.focus = true
    })
    // What the lists and the control bar leave: typed numbers, the previous channel, the channel keys and,
    // in the full view, Page Up/Down. Escape leaves the full view; on the lists it goes on to the home page.
    Keys.onPressed: (event) => {
        // The guide, while open, has the keys; what it leaves stops here.
        if (guideLoader.active) {
            event.accepted = true
            return
        }
        // G opens the guide; the search box, when it has the focus, takes the letter first.
        if (event.key === Qt.Key_G && event.modifiers === Qt.NoModifier) {
            screen.openGuide()
            return
        }
        const digit = ListKeys.digitOf(event.key)
        if (digit >= 0 && !controller.loading) {
            event.accepted = numberEntry.addDigit(digit)
            return
        }
        switch (event.key) {
        case Qt.Key_Escape:
            if (numberEntry.digits !== "")
                numberEntry.cancel()
            else if (controller.fullView)
                controller.closeFullView()
            else
                event.accepted = false
            return
        case Qt.Key_Return:
        case Qt.Key_Enter:
            if (numberEntry.digits === "") {
                event.accepted = false
                return
            }
            numberEntry.commit()
            return
        case Qt.Key_Backspace:
            screen.tune(controller.previousRow())
            return
        case Qt.Key_ChannelUp:
            controller.onSkip(false)
            return
        case Qt.Key_ChannelDown:
            controller.onSkip(true)
            return
        case Qt.Key_PageUp:
        case Qt.Key_PageDown:
            if (controller.fullView) {
                controller.onSkip(event.key === Qt.Key_PageDown)
                return
            }
        }
        event.accepted = false
    }

    ChannelNumberEntry {
        id: numberEntry
        onNumberEntered: (number) => screen.tune(controller.rowOfNumber(number))
    }

    MpvPlayer {
        id: player
        Component.onCompleted: PlayerService.keepVolume(player)
        subtitleFont: AppFonts.titleMedium.family
        subtitleBackground: PlayerTheme.subtitleBackground
        subtitleMarginX: 16
        subtitleMarginY: 24
    }

    CategoryListModel {
        id: categoryModel
        kind: "channel"
        contentBloc: screen.contentBloc
        lockedCategories: screen.lockedCategories
    }
    ChannelListModel {
        id: channelModel
        contentBloc: screen.contentBloc
        lockedCategories: screen.lockedCategories
        Component.onCompleted: reload()
    }
    ChannelsScreenController {
        id: controller
        contentBloc: screen.contentBloc
        categories: categoryModel
        channels: channelModel
        onToastRequested: (text) => Ui.showToast(text)
        onChannelListReset: channelList.positionViewAtBeginning()
        onViewChanged: {
            screen.fullScreenRequested(fullView)
            // The player keys follow the picture into the full view, and come back to the channel list.
            if (fullView)
                channelPlayer.controlBar.forceActiveFocus()
            else if (screenActive)
                channelList.forceActiveFocus()
        }
        // The preview's first channel counts as watched once; later selections for the preview alone do not.
        property bool previewRecorded: false
        onSelectionChanged: {
            if (channelId !== "" && !previewRecorded) {
                previewRecorded = true
                reportWatched()
            }
        }
    }

    Connections {
        target: Navigator
        function onDepthChanged() {
            if (Navigator.depth !== 1)
                return
            controller.catchUpClosed()
            screen.returnToGuide()
        }
    }
    // The guide of the playing channel arrived: the info panel shows its now and next.
    Connections {
        target: controller
        function onProgramsChanged() { channelPlayer.playback.refreshInfo() }
        // A zap in the full view shows the info panel for a while.
        function onPlayingChanged() {
            if (controller.fullView)
                channelPlayer.controlBar.onHover()
        }
    }

    // Opens the catch-up view a moment after the choice, once the dialog has had its close.
    Timer {
        id: catchUpDelay
        interval: 50
        property var dialog
        property string programId
        onTriggered: {
            if (dialog)
                dialog.close()
            dialog = null
            Navigator.openCatchUpPlayer(controller.channelId, programId)
        }
    }

    LoadingWidget {
        visible: controller.loading
        anchors.centerIn: parent
        width: 80
        height: 80
    }

    Item {
        id: lists
        anchors.fill: parent
        visible: !controller.loading && !controller.fullView

        readonly property real mainTop: 50
        readonly property real mainHeight: height - mainTop - 20
        readonly property real listsWidth: (width - 60) * 3 / 5
        readonly property real listWidth: (listsWidth - 10) / 2

        NormalBtn {
            objectName: "guideButton"
            width: 120
            height: 36
            radius: 6
            anchors.right: channelSearch.left
            anchors.rightMargin: 12
            y: 7
            title: Ui.text("guide", "Guide")
            trailingIcon: "grid_view"
            onClicked: screen.openGuide()
        }

        SearchView {
            id: channelSearch
            objectName: "channelSearch"
            kind: "channel"
            contentBloc: screen.contentBloc
            width: 400
            anchors.right: parent.right
            anchors.rightMargin: 20
            y: 5
        }

        ListView {
            id: categoryList
            objectName: "categoryList"
            x: 20
            y: lists.mainTop
            width: lists.listWidth
            height: lists.mainHeight
            clip: true
            model: categoryModel
            currentIndex: controller.categoryRow
            boundsBehavior: Flickable.StopAtBounds
            focus: true
            highlightMoveDuration: 0
            // Up and Down move the frame; Enter opens the framed category.
            Keys.onPressed: (event) => {
                switch (event.key) {
                case Qt.Key_Up:
                    if (currentIndex <= 0) {
                        event.accepted = false
                        return
                    }
                    currentIndex = currentIndex - 1
                    break
                case Qt.Key_Down:
                    currentIndex = Math.min(count - 1, currentIndex + 1)
                    break
                case Qt.Key_Right:
                    channelList.forceActiveFocus()
                    break
                case Qt.Key_Return:
                case Qt.Key_Enter:
                    if (currentItem)
                        currentItem.activate()
                    break
                default:
                    const row = ListKeys.target(event.key, currentIndex, count, Math.floor(height / 56))
                    if (row < 0) {
                        event.accepted = false
                        return
                    }
                    currentIndex = row
                }
                event.accepted = true
            }
            // Left, the frame goes back to the open category.
            onActiveFocusChanged: if (!activeFocus) currentIndex = controller.categoryRow
            Connections {
                target: controller
                function onCategoryRowChanged() { categoryList.currentIndex = controller.categoryRow }
            }
            delegate: CategoryItem {
                required property int index
                objectName: "categoryRow" + index
                width: categoryList.width
                kind: "channel"
                selected: index === controller.categoryRow
                keyFocus: categoryList.activeFocus && index === categoryList.currentIndex
                onTapped: controller.selectCategory(index)
            }
        }

        ListView {
            id: channelList
            objectName: "channelList"
            x: 20 + lists.listWidth + 10
            y: lists.mainTop
            width: lists.listWidth
            height: lists.mainHeight
            clip: true
            model: channelModel
            boundsBehavior: Flickable.StopAtBounds
            reuseItems: true
            readonly property bool categoryAdult: categoryList.currentItem ? categoryList.currentItem.adult : false
            // Up and Down move the selection (the preview follows once it rests); Enter opens the full view.
            Keys.onPressed: (event) => {
                const row = controller.channelRow
                switch (event.key) {
                case Qt.Key_Up:
                    if (row <= 0) {
                        event.accepted = false
                        return
                    }
                    screen.moveTo(row - 1)
                    break
                case Qt.Key_Down:
                    screen.moveTo(row < 0 ? 0 : row + 1)
                    break
                case Qt.Key_Left:
                    categoryList.forceActiveFocus()
                    break
                case Qt.Key_Right:
                    if (rightPanel.visible)
                        (catchUpButton.visible ? catchUpButton : favoriteButton).forceActiveFocus()
                    break
                case Qt.Key_Return:
                case Qt.Key_Enter:
                    if (row >= 0)
                        controller.selectChannel(row)
                    break
                default:
                    const target = ListKeys.target(event.key, row, count, Math.floor(height / 56))
                    if (target < 0) {
                        event.accepted = false
                        return
                    }
                    screen.moveTo(target)
                }
                event.accepted = true
            }
            delegate: ChannelItem {
                required property int index
                objectName: "channelRow" + index
                width: channelList.width
                selected: channelId === controller.channelId
                keyFocus: selected && channelList.activeFocus
                selectedCategoryAdult: channelList.categoryAdult
                onTapped: controller.selectChannel(index)
            }
        }

        Item {
            id: rightPanel
            objectName: "rightPanel"
            x: 20 + lists.listsWidth + 20
            y: lists.mainTop
            width: lists.width - x - 20
            height: lists.mainHeight
            visible: controller.channelId !== ""
            readonly property real previewHeight: height * 4 / 9

            Column {
                y: rightPanel.previewHeight + 15
                width: parent.width
                spacing: 10

                NormalBtn {
                    id: catchUpButton
                    objectName: "catchUpButton"
                    visible: controller.channelHasArchive
                    KeyNavigation.down: favoriteButton
                    KeyNavigation.left: channelList
                    anchors.right: parent.right
                    width: 180
                    height: 40
                    radius: 6
                    title: Ui.text("catch_up", "Catch Up")
                    leadingImage: "qrc:/assets/images/clock.png"
                    trailingIcon: "arrow_forward"
                    onClicked: screen.showCatchUp()
                }
                Text {
                    objectName: "previewTitle"
                    width: parent.width
                    text: controller.channelTitle
                    textFormat: Text.PlainText
                    font: AppFonts.titleLarge
                    color: "white"
                    elide: Text.ElideRight
                }
                Column {
                    objectName: "guideExcerpt"
                    width: parent.width
                    Repeater {
                        model: controller.excerpt
                        delegate: ProgramItem {
                            required property int index
                            objectName: "excerptRow" + index
                            width: parent ? parent.width : 0
                            // The first row is the programme on air, which the model marks.
                            compact: true
                        }
                    }
                }
                NormalBtn {
                    id: favoriteButton
                    objectName: "favoriteButton"
                    KeyNavigation.up: catchUpButton
                    KeyNavigation.left: channelList
                    anchors.right: parent.right
                    width: 180
                    height: 40
                    radius: 6
                    title: controller.channelLiked ? Ui.text("remove_favorites", "Remove Favorite")
                                                   : Ui.text("add_to_favorite", "Add Favorite")
                    onClicked: {
                        const adding = !controller.channelLiked
                        controller.toggleLike()
                        Ui.showToast(adding ? (Util.words["added_to_favorites"] ?? "Added to favorites")
                                            : (Util.words["removed_from_favorites"] ?? "Removed from favorites"))
                    }
                }
            }
        }

        AfterLayout {
            onAfterFirstLayout: {
                if (controller.channelRow > 10)
                    channelList.positionViewAtIndex(controller.channelRow - 3, ListView.Beginning)
                if (controller.categoryRow > 10)
                    categoryList.positionViewAtIndex(controller.categoryRow - 3, ListView.Beginning)
            }
        }
    }

    // The one view of the shared player: over the preview area, or over the whole body in the full view.
    ChannelPlayer {
        id: channelPlayer
        objectName: "channelPlayer"
        visible: controller.channelId !== "" && !controller.loading
        x: controller.fullView ? 0 : rightPanel.x
        y: controller.fullView ? 0 : rightPanel.y
        width: controller.fullView ? screen.width : rightPanel.width
        height: controller.fullView ? screen.height : rightPanel.previewHeight
        player: player
        contentBloc: screen.contentBloc
        channelId: controller.playingChannelId
        number: controller.channelNumber
        mode: "channel"
        suspended: controller.catchUpOpen
        fullWindow: controller.fullView
        inSight: screen.visible
        // Escape reaches the control bar first: a number being typed is dropped before the view is left.
        onBackRequested: {
            if (numberEntry.digits !== "")
                numberEntry.cancel()
            else
                screen.onPlayerBack()
        }
        onSkipRequested: (next) => controller.onSkip(next)

        ClickArea {
            enabled: !controller.fullView
            onClicked: controller.openFullView()
        }
    }

    Component {
        id: catchUpBody
        Rectangle {
            id: box
            objectName: "catchUpDialog"
            property var dialog
            color: Qt.rgba(0, 0, 0, 0.6)
            radius: 8
            border.width: 2
            border.color: "white"

            Text {
                id: dialogTitle
                x: 20
                y: 20
                width: box.width - 40
                horizontalAlignment: Text.AlignHCenter
                text: controller.channelTitle
                textFormat: Text.PlainText
                font: AppFonts.titleLarge
                color: "white"
                elide: Text.ElideRight
            }
            ProgramList {
                x: 20
                y: dialogTitle.y + dialogTitle.height + 30
                width: box.width - 40
                height: box.height - y - 20
                programs: controller.guide
                onChosen: (index) => {
                    const outcome = controller.chooseProgram(index)
                    if (outcome === "unavailable") {
                        box.dialog.close()
                    } else if (outcome === "open") {
                        catchUpDelay.dialog = box.dialog
                        catchUpDelay.programId = controller.programIdAt(index)
                        catchUpDelay.start()
                    }
                }
            }
        }
    }

    NumberEntryBadge {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 24
        digits: numberEntry.digits
    }

    ComponentHost {
        id: guideLoader
        objectName: "guideLoader"
        anchors.fill: parent
        active: false
        z: 10
        sourceComponent: guideView
    }
    Component {
        id: guideView
        GuideScreen {
            channels: channelModel
            startRow: screen.guideRecordingRow >= 0 ? screen.guideRecordingRow : Math.max(controller.channelRow, 0)
            backFromRecording: screen.guideRecordingRow >= 0
            onClosed: {
                guideLoader.active = false
                screen.guideRecordingRow = -1
                screen.forceActiveFocus()
            }
            Component.onCompleted: forceActiveFocus()
            onLiveRequested: (row) => screen.afterPin(row, () => {
                guideLoader.active = false
                screen.guideRecordingRow = -1
                controller.selectChannel(row)
                controller.openFullView()
                screen.forceActiveFocus()
            })
            // The recording plays in the catch-up view, as one chosen in the catch-up dialog does.
            onCatchUpRequested: (row, channelId, programId) => screen.afterPin(row, () => {
                guideLoader.active = false
                screen.forceActiveFocus()
                if (controller.enterCatchUp()) {
                    screen.guideRecordingRow = row
                    Navigator.openCatchUpPlayer(channelId, programId)
                }
            })
        }
    }
}
