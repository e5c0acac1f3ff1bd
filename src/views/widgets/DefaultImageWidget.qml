pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// Stands in for a missing logo.
Rectangle {
    color: AppColors.grey
    Image { anchors.fill: parent; source: "qrc:/assets/images/logo1.png"; fillMode: Image.Stretch }
}
