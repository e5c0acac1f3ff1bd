pragma ComponentBehavior: Bound
import QtQuick

// Holds the one item made from `sourceComponent`, like a Loader: made again when the component changes,
// gone while `active` is false. Qt 6.4's Loader cannot make an inline component of a file under
// "ComponentBehavior: Bound" (it gives the item a context of its own, which a bound component refuses);
// createObject makes it in the component's own context.
FocusScope {
    id: host

    property Component sourceComponent
    property bool active: true
    // The item is sized to the host; otherwise it keeps its own size and the host takes the item's.
    property bool fillItem: true
    readonly property Item item: current

    signal loaded()

    property Item current: null
    property bool completed: false

    implicitWidth: current ? current.implicitWidth : 0
    implicitHeight: current ? current.implicitHeight : 0

    function rebuild() {
        if (current) {
            const old = current
            current = null
            old.visible = false
            old.parent = null
            old.destroy()
        }
        if (!completed || !active || !sourceComponent)
            return
        // Made at the host's size, then anchored to it, as a Loader resizes its item.
        const made = sourceComponent.createObject(host, fillItem ? { width: host.width, height: host.height } : {})
        if (!made) {
            console.warn(sourceComponent.errorString())
            return
        }
        if (fillItem)
            made.anchors.fill = host
        current = made
        loaded()
    }

    Component.onCompleted: {
        completed = true
        rebuild()
    }
    onSourceComponentChanged: rebuild()
    onActiveChanged: rebuild()
}
