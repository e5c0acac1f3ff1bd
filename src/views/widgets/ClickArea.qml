pragma ComponentBehavior: Bound
import QtQuick

// The click target of a button, a row or a card, filling its parent. It keeps the press, so whatever lies
// under it (a card under a dialog's button) never takes the click as well, as under a tap handler, which
// only watches the press and lets it through.
MouseArea {
    anchors.fill: parent
}
