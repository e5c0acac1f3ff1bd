pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// The heading of one day in a programme list. Qt 6.4's ListView hands a section heading its text only as
// the context property "section", and makes it in a context of its own: this is a file of its own so that
// the list, whose inline components are bound, can still have headings.
Item {
    width: parent ? parent.width : 0
    height: dayText.implicitHeight + 25
    Text {
        id: dayText
        objectName: "dayHeading"
        x: 5
        y: 20
        text: section
        textFormat: Text.PlainText
        font: AppFonts.headlineSmall
        color: "white"
    }
}
