pragma ComponentBehavior: Bound
import QtQuick

// Emits afterFirstLayout once, after the first frame that shows it: for work that needs the laid-out screen
// (sizes, scroll positions). Place it inside the screen that needs it.
Item {
    id: hook

    signal afterFirstLayout()
    property bool done: false

    Connections {
        target: hook.Window.window
        enabled: !hook.done && hook.visible
        function onFrameSwapped() {
            hook.done = true
            hook.afterFirstLayout()
        }
    }
}
