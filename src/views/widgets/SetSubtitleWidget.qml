pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import Mirelo

// The body of a track dialog: one row per track, one of them selected, OK and Cancel. OK reports the
// selected track.
Item {
    id: widget
    signal chosen(string trackId)
    // The preselected row (-1 for none), and the rows:
    // [{id, label}], a JavaScript array, which no QML type describes.
    required property var rows
    required property int preselected
    property var dialog
    property int selected: preselected

    ListView {
        id: list
        objectName: "trackList"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: buttons.top
        anchors.bottomMargin: 10
        clip: true
        model: widget.rows
        delegate: CheckItem {
            // One {id, label} entry of the rows.
            required property var modelData
            required property int index
            objectName: "trackRow:" + modelData.label
            width: ListView.view.width
            height: 50
            title: modelData.label
            // The track dialog is white.
            contentColor: "black"
            ticked: index === widget.selected
            onTapped: widget.selected = index
        }
        Component.onCompleted: {
            if (widget.preselected > 7)
                scrollTo.start()
        }
        NumberAnimation on contentY {
            id: scrollTo
            running: false
            duration: 300
            to: Math.min((widget.preselected - 3) * 50, Math.max(0, list.contentHeight - list.height))
        }
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        spacing: 10
        NormalBtn {
            objectName: "trackOk"
            width: 150
            height: 40
            radius: 4
            fillColor: "black"
            title: Ui.text("ok", "OK").toUpperCase()
            onClicked: {
                const trackId = widget.selected >= 0 && widget.selected < widget.rows.length
                    ? widget.rows[widget.selected].id : undefined
                if (widget.dialog)
                    widget.dialog.close()
                if (trackId !== undefined)
                    widget.chosen(trackId)
            }
        }
        NormalBtn {
            objectName: "trackCancel"
            width: 150
            height: 40
            radius: 4
            fillColor: "black"
            title: Ui.text("cancel", "Cancel").toUpperCase()
            onClicked: if (widget.dialog) widget.dialog.close()
        }
    }
}
