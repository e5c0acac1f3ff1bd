/*
 * Works out, from the ordered ids and the current selection, what deleting one playlist does to
 * the selection.
 */
#include "repositories/playlist/playlist_deletion.h"

PlaylistDeletion PlaylistDeletion::plan(const QStringList &ids, const QString &selectedId,
                                        const QString &deletedId)
{
    PlaylistDeletion result;
    const qsizetype position = ids.indexOf(deletedId);
    if (position < 0)
        return result;
    result.found = true;
    if (deletedId != selectedId)
        return result;
    if (ids.size() <= 1) {
        result.selection = Selection::ClearContents;
    } else {
        result.selection = Selection::SelectNeighbour;
        // Example: in a, b, c, deleting a gives b, and deleting c gives b.
        result.neighbourId = ids.at(position > 0 ? position - 1 : 1);
    }
    return result;
}
