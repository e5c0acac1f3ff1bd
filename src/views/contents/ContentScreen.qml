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

    Keys.onTabPressed: (event) => {
        focusOnCategories = !focusOnCategories
        if (focusOnCategories)
            categories.forceActiveFocus()
        else
            grid.forceActiveFocus()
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
            if (Navigator.depth <= 1)
                screen.controller.detailClosed()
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
            model: CategoryListModel {
                kind: screen.kind
                contentBloc: screen.contentBloc
                lockedCategories: screen.lockedCategories
            }
            delegate: CategoryItem {
                id: row
                required property int index
                required property string categoryId
                objectName: "categoryRow" + index
                width: categories.width
                kind: screen.kind
                selected: index === screen.controller.categoryIndex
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
                    width: grid.cellWidth - screen.gap
                    height: grid.cellHeight - screen.gap
                    imageHeight: screen.imageHeight
                    large: screen.large
                    showCover: !screen.skimming
                    highlighted: cell.index === screen.controller.highlightedIndex
                    onHoverEntered: if (!screen.hoverQuiet) screen.controller.highlightedIndex = cell.index
                    onSelected: screen.openCard(cell)
                    Keys.onReturnPressed: screen.openCard(cell)
                }
            }
        }
    }
}
