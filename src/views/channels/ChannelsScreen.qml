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
        if (!controller.fullView && !controller.loading)
            guideLoader.active = true
    }

    focus: true
    // Escape leaves the full view, or on the lists resets them (when the control bar does not have it).
    Keys.onEscapePressed: onPlayerBack()
    // G opens the guide; the search box, when it has the focus, takes the letter first.
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_G && event.modifiers === Qt.NoModifier && !guideLoader.active) {
            screen.openGuide()
            event.accepted = true
        }
    }

    MpvPlayer {
        id: player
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
            // The player keys follow the picture into the full view.
            if (fullView)
                channelPlayer.controlBar.forceActiveFocus()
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
        function onDepthChanged() { if (Navigator.depth === 1) controller.catchUpClosed() }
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
            delegate: CategoryItem {
                required property int index
                objectName: "categoryRow" + index
                width: categoryList.width
                kind: "channel"
                selected: index === controller.categoryRow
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
            delegate: ChannelItem {
                required property int index
                objectName: "channelRow" + index
                width: channelList.width
                selected: channelId === controller.channelId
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
                    objectName: "catchUpButton"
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
                    objectName: "favoriteButton"
                    anchors.right: parent.right
                    width: 180
                    height: 40
                    radius: 6
                    title: controller.channelLiked ? Ui.text("remove_favorites", "Remove Favorite")
                                                   : Ui.text("add_to_favorite", "Add Favorite")
                    onClicked: controller.toggleLike()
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
        channelId: controller.channelId
        mode: "channel"
        suspended: controller.catchUpOpen
        fullWindow: controller.fullView
        inSight: screen.visible
        onBackRequested: screen.onPlayerBack()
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
            startRow: Math.max(controller.channelRow, 0)
            onClosed: {
                guideLoader.active = false
                screen.forceActiveFocus()
            }
            Component.onCompleted: forceActiveFocus()
            onLiveRequested: (row) => {
                guideLoader.active = false
                controller.selectChannel(row)
                controller.openFullView()
                screen.forceActiveFocus()
            }
            onCatchUpRequested: (row, url) => {
                guideLoader.active = false
                controller.selectChannel(row)
                controller.openFullView()
                screen.forceActiveFocus()
                Qt.callLater(() => player.open(url))
            }
        }
    }
}
