pragma ComponentBehavior: Bound
import QtQuick

// A ring of fading dots turning once every 1.2 seconds.
Item {
    id: spinner
    implicitWidth: 80
    implicitHeight: 80

    Repeater {
        model: 12
        Rectangle {
            required property int index
            width: spinner.width * 0.13
            height: width
            radius: width / 2
            color: "white"
            opacity: 0.38 * (1 - index / 12)
            x: spinner.width / 2 + Math.cos(2 * Math.PI * index / 12) * spinner.width * 0.4 - width / 2
            y: spinner.height / 2 + Math.sin(2 * Math.PI * index / 12) * spinner.height * 0.4 - height / 2
        }
    }
    RotationAnimation on rotation {
        from: 0
        to: 360
        duration: 1200
        loops: Animation.Infinite
        running: spinner.visible
    }
}
