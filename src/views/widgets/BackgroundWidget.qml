pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// The window's background picture, with the content on top.
Item {
    id: background

    // The picture's file name from the theme state; "" means the default picture.
    property string theme: "bg_black.jpg"
    property bool useDefaultPicture: false
    default property alias content: holder.data

    Image {
        anchors.fill: parent
        fillMode: Image.Stretch
        source: "qrc:/assets/images/" + (background.useDefaultPicture || background.theme === ""
                                          ? "background.png" : background.theme)
    }
    Item {
        id: holder
        anchors.fill: parent
    }
}
