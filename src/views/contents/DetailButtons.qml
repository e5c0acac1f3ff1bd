pragma ComponentBehavior: Bound
import QtQuick
import Mirelo

// The detail screen's buttons: Watch Movie (movies), Watch Trailer (when there is a trailer) and the
// favourite switch.
Column {
    id: buttons

    required property ContentDetailController controller
    signal watch()

    spacing: controller.trailer !== "" ? 10 : 5

    NormalBtn {
        objectName: "watchMovieButton"
        visible: !buttons.controller.isSeries
        width: 180
        height: 40
        fillColor: AppColors.darkGrey
        title: Util.words["watch_movie"] ?? "Watch Movie"
        onClicked: buttons.watch()
    }
    NormalBtn {
        objectName: "watchTrailerButton"
        visible: buttons.controller.trailer !== ""
        width: 180
        height: 40
        fillColor: AppColors.darkGrey
        title: Util.words["watch_trailer"] ?? "Watch Trailer"
        onClicked: buttons.controller.openTrailer()
    }
    NormalBtn {
        objectName: "favoriteButton"
        width: 180
        height: 40
        fillColor: AppColors.darkGrey
        title: buttons.controller.liked ? (Util.words["remove_favorites"] ?? "Remove Favorite")
                                        : (Util.words["add_to_favorite"] ?? "Add Favorite")
        onClicked: {
            const adding = !buttons.controller.liked
            buttons.controller.onLike()
            Ui.showToast(adding ? (Util.words["added_to_favorites"] ?? "Added to favorites")
                                : (Util.words["removed_from_favorites"] ?? "Removed from favorites"))
        }
    }
}
