pragma Singleton
pragma ComponentBehavior: Bound
import QtQuick

QtObject {
    readonly property color orangeAccent: "#ffab40"
    readonly property color amber: "#ffc107"
    readonly property color blueAccent: "#448aff"
    readonly property color red: "#f44336"
    readonly property color darkGrey: "#303030"
    readonly property color grey: "#9e9e9e"
    readonly property color barrier: Qt.rgba(0, 0, 0, 0.87)
}
