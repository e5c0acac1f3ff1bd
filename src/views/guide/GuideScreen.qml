pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// The programme guide over the live screen: the channels of the selected category as rows, one day in
// half-hour columns, a line at the present. The channel column and the time header stay put while the
// programmes scroll both ways; only the rows in view are made, each drawing the programmes of the hours in
// view as one picture. Arrow keys move between programmes, Enter plays or tells about the one under the
// cursor.
FocusScope {
    id: guide
    objectName: "guideScreen"

    required property ChannelListModel channels
    // The row of the channel selected on the live screen, where the cursor starts.
    property int startRow: 0
    // Opened again after a recording chosen here played: the cursor goes to the programme played last.
    property bool backFromRecording: false

    // Enter on the programme on air of `row`.
    signal liveRequested(int row)
    // Enter on a past programme kept in the channel's archive: the content state holds its row's
    // programmes, `programId` selected.
    signal catchUpRequested(int row, string channelId, string programId)
    signal closed(int row)

    readonly property alias grid: grid
    readonly property real minuteWidth: 4
    readonly property real channelColumn: 220
    readonly property real rowHeight: 56
    readonly property real headerHeight: 40
    // How far the day is scrolled, in pixels from its midnight.
    property real scrollX: 0
    readonly property real cellsWidth: width - channelColumn
    readonly property real dayWidth: 24 * 60 * minuteWidth
    // The hours whose programmes the rows build: those in view and one either side.
    readonly property real windowFrom: grid.dayStart + Math.floor(scrollX / minuteWidth / 60 - 1) * 3600
    readonly property real windowTo: grid.dayStart + Math.ceil((scrollX + cellsWidth) / minuteWidth / 60 + 1) * 3600

    // Hours as a signed clock offset: "+2:00", "-1:30", "0:00".
    function shiftText(hours) {
        const minutes = Math.round(Math.abs(hours) * 60)
        const sign = hours > 0 ? "+" : hours < 0 ? "-" : ""
        return sign + Math.floor(minutes / 60) + ":" + (minutes % 60 < 10 ? "0" : "") + minutes % 60
    }

    function xOf(instant) { return (instant - grid.dayStart) / 60 * minuteWidth }
    // The instant `x` pixels right of the programmes' left edge.
    function instantAt(x) { return grid.dayStart + Math.floor((x + scrollX) / minuteWidth * 60) }

    // Scrolls so that the cursor's programme is in view.
    function reveal() {
        const start = grid.current.start ?? grid.now()
        const left = Math.max(0, xOf(start))
        if (left < scrollX || left > scrollX + cellsWidth - 120)
            scrollX = Math.max(0, Math.min(dayWidth - cellsWidth, left - 60))
        if (grid.currentRow >= 0)
            rows.positionViewAtIndex(grid.currentRow, ListView.Contain)
    }

    function scrollToNow() {
        scrollX = Math.max(0, Math.min(dayWidth - cellsWidth, xOf(grid.now()) - cellsWidth / 4))
    }

    function jumpToNow() {
        grid.jumpToNow()
        scrollToNow()
        reveal()
    }

    function activate() {
        const outcome = grid.activate()
        if (outcome.action === "live")
            guide.liveRequested(outcome.row)
        else if (outcome.action === "catchup") {
            const programId = grid.offerRecording()
            if (programId !== "")
                guide.catchUpRequested(outcome.row, outcome.channelId, programId)
        }
        else if (outcome.action === "details")
            details.visible = true
        else if (grid.current.when === "past")
            Ui.showToast(Ui.text("unavailable", "Unavailable"))
    }

    GuideGrid {
        id: grid
        channels: guide.channels
        databasePath: GuideRows.databasePath
    }

    // Set before the rows are made.
    property bool placed: false
    Component.onCompleted: {
        const played = guide.backFromRecording ? grid.recordingStart() : -1
        if (played >= 0) {
            grid.placeOnDay(guide.startRow, played)
        } else {
            grid.place(guide.startRow, grid.now())
            guide.scrollToNow()
        }
        guide.placed = true
        guide.reveal()
    }
    // A new guide (imported, or read with another shift) and the passing minutes change what rows show.
    Connections {
        target: GuideRows
        function onChanged() { grid.reload() }
    }

    Keys.onPressed: (event) => {
        if (details.visible) {
            if (event.key === Qt.Key_Escape || event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                details.visible = false
            event.accepted = true
            return
        }
        switch (event.key) {
        case Qt.Key_Left: grid.moveAlong(-1); break
        case Qt.Key_Right: grid.moveAlong(1); break
        case Qt.Key_Up: grid.moveAcross(-1); break
        case Qt.Key_Down: grid.moveAcross(1); break
        case Qt.Key_PageUp: grid.shiftDay(-1); break
        case Qt.Key_PageDown: grid.shiftDay(1); break
        case Qt.Key_Home: guide.jumpToNow(); event.accepted = true; return
        case Qt.Key_Return:
        case Qt.Key_Enter: guide.activate(); event.accepted = true; return
        case Qt.Key_Escape: guide.closed(Math.max(grid.currentRow, 0)); event.accepted = true; return
        default: return
        }
        event.accepted = true
        guide.reveal()
    }

    Rectangle { anchors.fill: parent; color: "#101418" }

    // The day, its switching and "Jump to now".
    Row {
        id: bar
        x: 20
        height: 44
        spacing: 12
        NormalBtn {
            objectName: "guidePreviousDay"
            width: 44; height: 36; radius: 6
            trailingIcon: "chevron_left"
            onClicked: { grid.shiftDay(-1); guide.reveal() }
        }
        Text {
            objectName: "guideDay"
            anchors.verticalCenter: parent.verticalCenter
            text: grid.dayTitle
            textFormat: Text.PlainText
            font: AppFonts.titleMedium
            color: "white"
        }
        NormalBtn {
            objectName: "guideNextDay"
            width: 44; height: 36; radius: 6
            trailingIcon: "chevron_right"
            onClicked: { grid.shiftDay(1); guide.reveal() }
        }
        NormalBtn {
            objectName: "guideJumpToNow"
            width: 160; height: 36; radius: 6
            title: Ui.text("jump_to_now", "Jump to now")
            onClicked: guide.jumpToNow()
        }
        // For a guide whose times are off by whole hours: its programmes are read again, moved.
        NormalBtn {
            objectName: "guideShiftEarlier"
            width: 44; height: 36; radius: 6
            trailingIcon: "remove"
            onClicked: GuideRows.changeShift(GuideRows.shiftHours - 1)
        }
        Text {
            objectName: "guideShift"
            anchors.verticalCenter: parent.verticalCenter
            text: Ui.text("guide_shift", "Guide shift") + "  " + guide.shiftText(GuideRows.shiftHours)
            textFormat: Text.PlainText
            font: AppFonts.bodyMedium
            color: "white"
        }
        NormalBtn {
            objectName: "guideShiftLater"
            width: 44; height: 36; radius: 6
            trailingIcon: "add"
            onClicked: GuideRows.changeShift(GuideRows.shiftHours + 1)
        }
        NormalBtn {
            objectName: "guideClose"
            width: 120; height: 36; radius: 6
            title: Ui.text("back", "Back")
            onClicked: guide.closed(Math.max(grid.currentRow, 0))
        }
    }

    // The time header: half hours, pinned above the rows; the day's labels move as one picture.
    GuideTimeHeader {
        id: header
        objectName: "guideTimeHeader"
        x: guide.channelColumn
        y: bar.height
        width: guide.cellsWidth
        height: guide.headerHeight
        dayStart: grid.dayStart
        minuteWidth: guide.minuteWidth
        scrollX: guide.scrollX
        font: AppFonts.bodySmall
        color: Qt.rgba(1, 1, 1, 0.7)
        background: "#101418"
    }

    ListView {
        id: rows
        objectName: "guideRows"
        y: bar.height + guide.headerHeight
        width: parent.width
        height: parent.height - y
        clip: true
        // Rows are made once the cursor and the hours in view are set, so the first ones are the right ones.
        model: guide.placed ? guide.channels : null
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        delegate: Item {
            id: row
            required property int index
            required property string title
            required property string number
            objectName: "guideRow" + index
            width: rows.width
            height: guide.rowHeight

            // The row's programmes over the hours in view, drawn as one picture that scrolling moves.
            GuideRowStrip {
                objectName: "guideStrip" + row.index
                x: guide.channelColumn
                width: guide.cellsWidth
                height: parent.height
                grid: grid
                row: row.index
                from: guide.windowFrom
                to: guide.windowTo
                scrollX: guide.scrollX
                minuteWidth: guide.minuteWidth
                titleFont: AppFonts.bodySmall
                markFont: Qt.font({ family: AppFonts.iconFamily, pixelSize: 16 })
                markColor: AppColors.orangeAccent
            }

            // The cursor's frame: one per row, shown on the cursor's row. The channel column covers what
            // lies left of the view, the list's edge what lies right of it.
            Rectangle {
                visible: grid.currentRow === row.index && grid.currentStop > grid.currentStart
                x: visible ? guide.channelColumn + guide.xOf(grid.currentStart) - guide.scrollX + 1 : 0
                width: visible ? Math.max(2, (grid.currentStop - grid.currentStart) / 60 * guide.minuteWidth - 2) : 0
                y: 3
                height: parent.height - 6
                radius: 4
                color: "transparent"
                border.width: 1.5
                border.color: "white"
            }

            // A click plays or tells about the programme under the pointer.
            TapHandler {
                onTapped: (point) => {
                    if (point.position.x < guide.channelColumn)
                        return
                    grid.place(row.index, guide.instantAt(point.position.x - guide.channelColumn))
                    guide.activate()
                }
            }

            // The channel column, pinned at the left.
            Rectangle {
                width: guide.channelColumn
                height: parent.height
                color: "#182028"
                Text {
                    x: 12
                    width: parent.width - 24
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.number + "  " + row.title
                    textFormat: Text.PlainText
                    font: AppFonts.bodyMedium
                    color: grid.currentRow === row.index ? AppColors.orangeAccent : "white"
                    elide: Text.ElideRight
                }
            }
        }

        WheelHandler {
            acceptedModifiers: Qt.ShiftModifier
            onWheel: (event) => guide.scrollX = Math.max(0, Math.min(guide.dayWidth - guide.cellsWidth,
                                                                      guide.scrollX - event.angleDelta.y))
        }
    }

    // The present.
    Rectangle {
        objectName: "guideNowLine"
        readonly property real at: guide.xOf(nowTick.now) - guide.scrollX
        visible: at >= 0 && at <= guide.cellsWidth
        x: guide.channelColumn + at
        y: bar.height
        width: 2
        height: parent.height - y
        color: AppColors.orangeAccent
        Timer {
            id: nowTick
            property real now: grid.now()
            interval: 30000
            running: guide.visible
            repeat: true
            onTriggered: now = grid.now()
        }
    }

    // A future programme's details.
    Rectangle {
        id: details
        objectName: "guideDetails"
        visible: false
        anchors.centerIn: parent
        width: Math.min(parent.width - 80, 600)
        height: 260
        radius: 8
        color: "#26313c"
        Column {
            x: 20; y: 20
            width: parent.width - 40
            spacing: 10
            Text {
                width: parent.width
                text: grid.current.title ?? ""
                textFormat: Text.PlainText
                font: AppFonts.titleMedium
                color: "white"
                elide: Text.ElideRight
            }
            Text {
                text: grid.current.start === undefined ? ""
                      : Qt.formatDateTime(new Date(grid.current.start * 1000), "ddd hh:mm") + " – "
                        + Qt.formatTime(new Date((grid.current.stop ?? grid.current.start) * 1000), "hh:mm")
                textFormat: Text.PlainText
                font: AppFonts.bodyMedium
                color: Qt.rgba(1, 1, 1, 0.7)
            }
            Text {
                width: parent.width
                height: 150
                text: grid.current.description ?? ""
                textFormat: Text.PlainText
                font: AppFonts.bodyMedium
                color: "white"
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
        }
    }
}
