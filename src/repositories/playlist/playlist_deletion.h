#pragma once

#include <QString>
#include <QStringList>

// What deleting a playlist does to the selection.
struct PlaylistDeletion {
    enum class Selection { Keep, ClearContents, SelectNeighbour };

    bool found = false; // the id is in the list; nothing may change otherwise
    Selection selection = Selection::Keep;
    QString neighbourId; // for SelectNeighbour: the one before it, or the second when it was first

    static PlaylistDeletion plan(const QStringList &ids, const QString &selectedId, const QString &deletedId);
};
