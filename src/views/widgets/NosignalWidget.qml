pragma ComponentBehavior: Bound
import QtQuick

// Covers the picture when the stream cannot be played.
Image {
    objectName: "nosignal"
    source: "qrc:/assets/images/no_signal.jpg"
    fillMode: Image.Stretch
}
