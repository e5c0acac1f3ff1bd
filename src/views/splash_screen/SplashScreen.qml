import QtQuick

// Shown while the program connects; the full splash screen replaces this placeholder.
Rectangle {
    color: "#101014"

    Column {
        anchors.centerIn: parent
        spacing: 24

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Mirelo"
            color: "#ffb020"
            font.pixelSize: 64
            font.bold: true
        }

        BusyIndicatorDots {
            anchors.horizontalCenter: parent.horizontalCenter
        }
    }

    component BusyIndicatorDots: Row {
        spacing: 10
        Repeater {
            model: 3
            Rectangle {
                required property int index
                width: 12
                height: 12
                radius: 6
                color: "#ff7a1a"
                SequentialAnimation on opacity {
                    loops: Animation.Infinite
                    PauseAnimation { duration: index * 200 }
                    NumberAnimation { from: 0.2; to: 1; duration: 400 }
                    NumberAnimation { from: 1; to: 0.2; duration: 400 }
                    PauseAnimation { duration: (2 - index) * 200 }
                }
            }
        }
    }
}
