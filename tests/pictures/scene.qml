pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Window
import Mirelo

// A channel row (its logo) and a cover card, as the browsers show them, pointed at addresses the test sets.
Window {
    id: scene
    width: 800
    height: 600
    visible: true
    color: "black"

    property string logo: ""
    property string cover: ""
    property bool shown: true

    ComponentHost {
        active: scene.shown
        width: 400
        sourceComponent: Column {
            width: 400
            ChannelItem {
                width: 400
                number: "1"
                title: "Channel"
                icon: scene.logo
                logoSource: scene.logo !== "" ? "image://picture/" + encodeURIComponent(scene.logo) : ""
                liked: false
                adult: false
                categoryAdult: false
                selected: false
                selectedCategoryAdult: false
                channelId: "1"
                providerNow: ({})
            }
            ContentItem {
                width: 200
                height: 340
                index: 0
                contentId: "1"
                title: "Movie"
                icon: scene.cover
                liked: false
                watched: false
                progress: 0
                adult: false
                categoryAdult: false
                imageHeight: 280
                large: false
                highlighted: false
            }
        }
    }
}
