pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// The frame that shows where the keys are: drawn over its parent, in the accent colour.
Rectangle {
    objectName: "focusFrame"
    property bool shown: false
    anchors.fill: parent
    anchors.margins: -2
    visible: shown
    color: "transparent"
    radius: 8
    border.width: 3
    border.color: AppColors.orangeAccent
    z: 10
}
