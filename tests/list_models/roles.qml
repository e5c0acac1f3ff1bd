pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// The models as a screen uses them: typed properties in, roles read by required properties.
Item {
    id: root
    required property ContentBloc contentBloc
    required property LockedCategories lockedCategories

    Repeater {
        model: CategoryListModel {
            objectName: "categories"
            contentBloc: root.contentBloc
            lockedCategories: root.lockedCategories
            kind: "movie"
        }
        delegate: Item {
            required property string categoryId
            required property string title
            required property int count
            required property bool adult
            objectName: "category|" + categoryId + "|" + title + "|" + count + "|" + adult
        }
    }
    Repeater {
        model: ContentListModel {
            objectName: "grid"
            contentBloc: root.contentBloc
            lockedCategories: root.lockedCategories
            kind: "movie"
            categoryId: "Drama"
            sortIndex: 2
        }
        delegate: Item {
            required property string contentId
            required property string title
            required property string icon
            required property bool liked
            required property bool watched
            required property real progress
            required property string categoryId
            required property bool adult
            required property bool categoryAdult
            objectName: "card|" + title + "|" + liked + "|" + watched + "|" + progress + "|" + adult + "|"
                        + categoryAdult
        }
    }
}
