#pragma once

#include "models/contents_type.h"
#include "models/mark_codec.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class KeyValueStore;
class StorageRepository;

// The user's favourites, watch history and resume positions in the selected playlist's store. Every
// reader and writer of those keys goes through here, so each stored text has one codec (mark_codec), and
// whoever shows marks hears of a change from `changed` rather than reading the store.
class UserMarks : public QObject {
    Q_OBJECT
public:
    enum class Mark { liked, watched, progress };
    Q_ENUM(Mark)

    explicit UserMarks(StorageRepository &storage, QObject *parent = nullptr);

    // The ids (episodes: their mark texts) of `kind`, newest watched first, favourites in the order they were
    // added. Empty when the kind has no such list or no playlist store is open.
    QStringList liked(ContentsType kind) const;
    QStringList watched(ContentsType kind) const;
    // The resume fraction of each key: episodes under their resume texts, everything else under its id.
    QHash<QString, double> progress(ContentsType kind) const;
    // The stored resume entries themselves, newest first, for a reader that indexes them on a worker.
    QStringList resumeEntries(ContentsType kind) const;
    // Whether the series or one of its episodes was ever reported as watched.
    bool seriesStarted(const QString &seriesId) const;

    // Puts `id` at the front of the kind's watched list unless it is already listed. False when the kind has
    // no watched list or no playlist store is open.
    bool markWatched(ContentsType kind, const QString &id);
    // Adds `id` at the end of the kind's favourites, or removes it when listed.
    bool toggleLiked(ContentsType kind, const QString &id);
    // Stores the key's fraction first in the kind's resume list, replacing the key's older entry (episodes:
    // "continue-watch-episods", everything else "continue-watch-movies"). A fraction of 0 (an item played
    // to its end) removes the entry.
    bool saveProgress(ContentsType kind, const QString &key, double fraction);

    // Empties the watch history and resume positions of movies or of series (with their episodes) in
    // `store`, any playlist's; for any other kind the whole store is emptied.
    void clearHistory(KeyValueStore &store, ContentsType kind);

signals:
    // `keys` are the ids or episode texts whose mark changed; empty when every one of the kind may have.
    void changed(UserMarks::Mark mark, ContentsType kind, const QStringList &keys);

private:
    QStringList list(const QString &storeKey) const;
    void save(const QString &storeKey, const QStringList &entries);

    StorageRepository &m_storage;
};
