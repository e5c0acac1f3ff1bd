pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// The movie or series browser in the home screen: a header with the title, the sort button and the search
// box, the category rows on the left and the cover grid on the right. The grid's items are worked out in
// C++ (ContentListModel) only when an input changes; the controller keeps the selections.
FocusScope {
    id: screen
    objectName: "contentScreen"

    // "movie" or "series".
    required property string kind
    required property ContentBloc contentBloc
    required property LockedCategories lockedCategories
    // Outlives this screen, so that each kind's selection stays while the home screen lives.
    required property ContentScreenController controller

    readonly property bool large: Ui.isFullScreen(screen)
    readonly property int columns: large ? 6 : 5
    readonly property int gap: large ? 10 : 5
    readonly property real imageHeight: large ? 180 : 150
    // Which of the two focus targets holds the keys: the category rows, else the grid.
    property bool focusOnCategories: true
    // After the highlight was reset (a sort, a category), the card that comes to lie under a pointer that
    // has not moved is not highlighted: only a move of the pointer highlights again.
    property bool hoverQuiet: false
    property point quietAt: Qt.point(-1, -1)
    // True while the grid jumps by more than its height at a time: the cards that pass by then would only
    // keep the picture reader decoding covers nobody sees, so they wait for the grid to rest.
    property bool skimming: false

    Component.onCompleted: controller.kind = kind
    onKindChanged: controller.kind = kind

    // Escape on the home page: the search is cleared and the browser stays.
    function resetSection() {
        search.text = ""
    }

    function setSort() {
        Ui.openDialog(screen, {
            content: Qt.createComponent("SortDialog.qml"), dialogWidth: 300, dialogHeight: 300,
            payload: screen.controller
        })
    }

    function pickCategory(index, categoryId) {
        controller.selectCategory(index, categoryId)
        scrollDelay.restart()
    }

    function openCard(card) {
        if (controller.openingAsksPin(card.adult, card.categoryAdult))
            Ui.showLockAlert(screen, () => screen.goToDetail(card.contentId))
        else
            goToDetail(card.contentId)
    }

    // One detail screen at a time, however often a card is clicked.
    function goToDetail(contentId) {
        if (controller.beginOpening())
            Navigator.openContentDetail(kind, contentId)
    }

    // Down from the section bar.
    function enterFromTop() {
        focusOnCategories = true
        categories.forceActiveFocus()
    }
    function enterGrid() {
        if (grid.count === 0)
            return
        focusOnCategories = false
        if (grid.currentIndex < 0)
            grid.currentIndex = 0
        grid.forceActiveFocus()
    }

    // Tab goes round the categories, the covers and the search box; Enter or Down in the box goes to the covers.
    Keys.onTabPressed: (event) => {
        if (categories.activeFocus && grid.count > 0) {
            enterGrid()
        } else if (!search.activeFocus) {
            search.forceActiveFocus()
        } else {
            focusOnCategories = true
            categories.forceActiveFocus()
        }
        event.accepted = true
    }

    Connections {
        target: screen.controller
        function onHighlightChanged() {
            if (screen.controller.highlightedIndex < 0) {
                screen.hoverQuiet = true
                screen.quietAt = Qt.point(-1, -1)
            }
        }
    }

    Connections {
        target: Navigator
        function onDepthChanged() {
            if (Navigator.depth <= 1) {
                screen.controller.detailClosed()
                // The pointer's last card is not highlighted any more: the card the keys hold, or none.
                screen.controller.highlightedIndex = grid.focus ? grid.currentIndex : -1
            }
        }
    }

    AfterLayout {
        onAfterFirstLayout: categories.forceActiveFocus()
    }

    // The new category is drawn first, then the grid goes back to its top.
    Timer {
        id: scrollDelay
        interval: 100
        onTriggered: {
            scrollTop.to = grid.originY
            scrollTop.restart()
        }
    }
    NumberAnimation {
        id: scrollTop
        target: grid
        property: "contentY"
        duration: 100
        easing.type: Easing.InBounce
    }

    LoadingWidget {
        objectName: "contentLoading"
        anchors.centerIn: parent
        width: 80
        height: 80
        visible: screen.controller.loading
    }

    Item {
        id: header
        visible: !screen.controller.loading
        x: 20
        width: screen.width - 40
        height: 50

        Text {
            objectName: "sectionTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: screen.kind === "series" ? (Util.words["series"] ?? "Series") : (Util.words["movies"] ?? "Movies")
            textFormat: Text.PlainText
            font.family: AppFonts.family
            font.pixelSize: 30
            font.weight: AppFonts.fontWeightMedium
            color: "#8bc34a"
        }
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: (Util.words["sort_ty"] ?? "Sort By") + ": "
                textFormat: Text.PlainText
                font: AppFonts.bodyMedium
                color: "white"
            }
            NormalBtn {
                objectName: "sortButton"
                anchors.verticalCenter: parent.verticalCenter
                width: 90
                height: 35
                radius: 6
                title: screen.controller.sortLabel
                onClicked: screen.setSort()
            }
            SearchView {
                id: search
                objectName: "contentSearch"
                anchors.verticalCenter: parent.verticalCenter
                width: 300
                kind: screen.kind
                contentBloc: screen.contentBloc
                onAccepted: screen.enterGrid()
                Keys.onDownPressed: screen.enterGrid()
            }
        }
    }

    Row {
        id: panes
        visible: !screen.controller.loading
        anchors.top: header.bottom
        anchors.topMargin: 10
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        x: 20
        width: screen.width - 40

        ListView {
            id: categories
            objectName: "categoryList"
            width: panes.width / 4
            height: panes.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            activeFocusOnTab: false
            currentIndex: screen.controller.categoryIndex
            highlightMoveDuration: 0
            // Up and Down move the frame; Enter opens the framed category; Right goes to the covers.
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
                    screen.enterGrid()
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
            onActiveFocusChanged: if (!activeFocus) currentIndex = screen.controller.categoryIndex
            Connections {
                target: screen.controller
                function onSelectionChanged() { categories.currentIndex = screen.controller.categoryIndex }
            }
            model: CategoryListModel {
                kind: screen.kind
                contentBloc: screen.contentBloc
                lockedCategories: screen.lockedCategories
            }
            delegate: CategoryItem {
                id: row
                required property int index
                objectName: "categoryRow" + index
                width: categories.width
                // The list moves its frame itself: a row in the Tab chain would send Tab to the next row
                // instead of to the covers.
                activeFocusOnTab: false
                kind: screen.kind
                selected: index === screen.controller.categoryIndex
                keyFocus: categories.activeFocus && index === categories.currentIndex
                onTapped: screen.pickCategory(row.index, row.categoryId)
            }
        }

        Item {
            width: panes.width - categories.width
            height: panes.height

            HoverHandler {
                onPointChanged: {
                    if (!screen.hoverQuiet)
                        return
                    const p = point.scenePosition
                    if (screen.quietAt.x < 0) {
                        screen.quietAt = p
                    } else if (p.x !== screen.quietAt.x || p.y !== screen.quietAt.y) {
                        screen.hoverQuiet = false
                        const at = grid.mapFromItem(null, p.x, p.y)
                        const index = grid.indexAt(at.x + grid.contentX, at.y + grid.contentY)
                        if (index >= 0)
                            screen.controller.highlightedIndex = index
                    }
                }
            }

            GridView {
                id: grid
                objectName: "contentGrid"
                anchors.fill: parent
                anchors.margins: 10
                // Each cell carries its gap at the right; the view reaches one gap past the pane's inner
                // edge so that the outer cards touch both edges.
                anchors.rightMargin: 10 - screen.gap
                cellWidth: width / screen.columns
                cellHeight: screen.imageHeight + (screen.large ? 90 : 75) + screen.gap
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                keyNavigationWraps: false
                highlightMoveDuration: 0
                // The arrows move the framed card (Left from the first column goes back to the categories,
                // Up from the first row to the section bar); Enter opens it.
                Keys.onPressed: (event) => {
                    const columns = screen.columns
                    const at = Math.max(0, currentIndex)
                    switch (event.key) {
                    case Qt.Key_Left:
                        if (at % columns === 0) {
                            screen.focusOnCategories = true
                            categories.forceActiveFocus()
                        } else {
                            currentIndex = at - 1
                        }
                        break
                    case Qt.Key_Right:
                        if (at + 1 < count && (at + 1) % columns !== 0)
                            currentIndex = at + 1
                        break
                    case Qt.Key_Up:
                        if (at < columns) {
                            event.accepted = false
                            return
                        }
                        currentIndex = at - columns
                        break
                    case Qt.Key_Down:
                        // A shorter last row: the last card.
                        if (Math.floor(at / columns) < Math.floor((count - 1) / columns))
                            currentIndex = Math.min(count - 1, at + columns)
                        break
                    case Qt.Key_Return:
                    case Qt.Key_Enter:
                        if (currentItem)
                            screen.openCard(currentItem)
                        break
                    default:
                        const perPage = columns * Math.max(1, Math.floor(height / cellHeight))
                        const target = ListKeys.target(event.key, at, count, perPage)
                        if (target < 0) {
                            event.accepted = false
                            return
                        }
                        currentIndex = target
                    }
                    event.accepted = true
                }
                onCurrentIndexChanged: if (activeFocus) screen.controller.highlightedIndex = currentIndex
                onActiveFocusChanged: if (activeFocus) screen.controller.highlightedIndex = currentIndex
                // A card scrolled out waits to show another row instead of being destroyed and built again.
                reuseItems: true

                property real lastContentY: 0
                onContentYChanged: {
                    if (Math.abs(contentY - lastContentY) > height) {
                        screen.skimming = true
                        skimEnd.restart()
                    }
                    lastContentY = contentY
                }
                Timer {
                    id: skimEnd
                    interval: 150
                    onTriggered: screen.skimming = false
                }

                model: ContentListModel {
                    id: contents
                    contentBloc: screen.contentBloc
                    lockedCategories: screen.lockedCategories
                    kind: screen.kind
                    categoryId: screen.controller.categoryId
                    sortIndex: screen.controller.sortIndex
                }
                delegate: ContentItem {
                    id: cell
                    objectName: "card" + cell.index
                    width: grid.cellWidth - screen.gap
                    height: grid.cellHeight - screen.gap
                    imageHeight: screen.imageHeight
                    large: screen.large
                    showCover: !screen.skimming
                    highlighted: cell.index === screen.controller.highlightedIndex
                    keyFocus: grid.activeFocus && cell.index === grid.currentIndex
                    onHoverEntered: if (!screen.hoverQuiet) screen.controller.highlightedIndex = cell.index
                    onSelected: screen.openCard(cell)
                    Keys.onReturnPressed: screen.openCard(cell)
                }
            }
        }
    }
}
