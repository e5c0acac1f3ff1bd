pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Window
import Mirelo

// Hosts the parental-control dialogs, two category rows and a search box in a real window, the way the
// settings screen and the browsers will.
Window {
    id: scene
    width: 1280
    height: 720
    visible: true
    color: "black"

    required property ContentBloc contentBloc
    required property EpisodsBloc episodsBloc
    required property LockedCategories lockedCategories

    property int actionRuns: 0
    property int adultTaps: 0
    property int sportsTaps: 0
    property string chooserKind: "movie"
    // The search box exists while a kind is set.
    property string searchKind: ""
    readonly property var searchBox: searchHost.item

    function askPin() {
        return Ui.showLockAlert(scene.contentItem, () => scene.actionRuns++)
    }
    function openLockForm() {
        return Ui.openDialog(scene.contentItem, {
            look: AppDialog.Titled, content: lockForm, title: Ui.text("parent_control", "Parent control"),
            dialogWidth: 550, dialogHeight: 330, contentPadding: Qt.rect(0, 20, 0, 20)
        })
    }
    function openChooser(kind) {
        chooserKind = kind
        return Ui.openDialog(scene.contentItem, {
            look: AppDialog.Titled, content: chooser, title: "Hide categories", dialogWidth: 600, dialogHeight: 500,
            contentPadding: Qt.rect(15, 20, 15, 20)
        })
    }

    Component { id: lockForm; SettingLockWidget {} }
    Component {
        id: chooser
        LockCategoryList {
            kind: scene.chooserKind
            contentBloc: scene.contentBloc
            lockedCategories: scene.lockedCategories
        }
    }

    Column {
        x: 20
        y: 20
        width: 300
        CategoryItem {
            objectName: "adultRow"
            width: parent.width
            categoryId: "adult-movies"
            title: "Adult Movies"
            count: 3
            adult: Util.isAdult(title)
            kind: "movie"
            selected: false
            onTapped: scene.adultTaps++
        }
        CategoryItem {
            objectName: "sportsRow"
            width: parent.width
            categoryId: "sports"
            title: "Sports"
            count: 12
            adult: Util.isAdult(title)
            kind: "channel"
            selected: true
            onTapped: scene.sportsTaps++
        }
    }

    ComponentHost {
        id: searchHost
        x: 20
        y: 200
        width: 300
        active: scene.searchKind !== ""
        sourceComponent: SearchView {
            objectName: "searchBox"
            kind: scene.searchKind
            contentBloc: scene.contentBloc
            episodsBloc: scene.episodsBloc
        }
    }

    ToastHost {}
}
