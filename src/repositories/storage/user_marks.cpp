/*
 * Keeps favourites, watch history and resume positions as text lists under per-kind store keys.
 * They are read through list() and written back whole through save(), with mark_codec doing the
 * parsing and joining. Each change reads the current list, edits it in memory, saves it and emits
 * changed with the affected kind and keys. Writers return false without saving when the kind has
 * no key or no data hive is open.
 */
#include "repositories/storage/user_marks.h"

#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"

#include <algorithm>

namespace {

// Only these four kinds have lists. Any other kind gives an empty key, which list() reads as no
// entries and which the writers reject.
QString likedKey(ContentsType kind)
{
    switch (kind) {
    case ContentsType::movie:
        return store_keys::favoriteMovies;
    case ContentsType::series:
        return store_keys::favoriteSeries;
    case ContentsType::episod:
        return store_keys::favoriteEpisods;
    case ContentsType::channel:
        return store_keys::favoriteChannels;
    default:
        return {};
    }
}

QString watchedKey(ContentsType kind)
{
    switch (kind) {
    case ContentsType::movie:
        return store_keys::watchedMovies;
    case ContentsType::series:
        return store_keys::watchedSeries;
    case ContentsType::episod:
        return store_keys::watchedEpisods;
    case ContentsType::channel:
        return store_keys::watchedChannels;
    default:
        return {};
    }
}

// Every kind other than episodes shares the movie resume list, so a series' or channel's progress
// is kept among the movies'.
QString progressKey(ContentsType kind)
{
    return kind == ContentsType::episod ? store_keys::continueWatchEpisods : store_keys::continueWatchMovies;
}

} // namespace

UserMarks::UserMarks(StorageRepository &storage, QObject *parent) : QObject(parent), m_storage(storage) {}

// An empty key or a missing data hive gives an empty list without touching storage.
QStringList UserMarks::list(const QString &storeKey) const
{
    if (storeKey.isEmpty() || !m_storage.dataHive())
        return {};
    return mark_codec::splitList(m_storage.getStringData(storeKey));
}

// save itself does not check the data hive, so each caller checks it before saving.
void UserMarks::save(const QString &storeKey, const QStringList &entries)
{
    m_storage.saveStringData(storeKey, mark_codec::joinList(entries));
}

QStringList UserMarks::liked(ContentsType kind) const
{
    return list(likedKey(kind));
}

QStringList UserMarks::watched(ContentsType kind) const
{
    return list(watchedKey(kind));
}

QHash<QString, double> UserMarks::progress(ContentsType kind) const
{
    return mark_codec::progressIndex(resumeEntries(kind));
}

QStringList UserMarks::resumeEntries(ContentsType kind) const
{
    return list(progressKey(kind));
}

// The series list is checked first. Otherwise each watched episode's mark text is parsed and its
// series id compared, so the cost grows with the episode history.
bool UserMarks::seriesStarted(const QString &seriesId) const
{
    if (watched(ContentsType::series).contains(seriesId))
        return true;
    const QStringList episods = watched(ContentsType::episod);
    return std::any_of(episods.cbegin(), episods.cend(), [&](const QString &text) {
        return mark_codec::EpisodeKey::fromMarkText(text).seriesId == seriesId;
    });
}

bool UserMarks::markWatched(ContentsType kind, const QString &id)
{
    const QString key = watchedKey(kind);
    if (key.isEmpty() || !m_storage.dataHive())
        return false;
    QStringList entries = list(key);
    // An id that is already listed keeps its place and emits nothing, yet the call still returns
    // true.
    if (entries.contains(id))
        return true;
    entries.prepend(id);
    save(key, entries);
    emit changed(Mark::watched, kind, {id});
    return true;
}

bool UserMarks::toggleLiked(ContentsType kind, const QString &id)
{
    const QString key = likedKey(kind);
    if (key.isEmpty() || !m_storage.dataHive())
        return false;
    QStringList entries = list(key);
    if (entries.contains(id))
        entries.removeAll(id);
    else
        entries.append(id);
    save(key, entries);
    emit changed(Mark::liked, kind, {id});
    return true;
}

// A fraction of 0 or below removes the key's entry. progressKey always yields a key, so unlike the
// other writers this one needs no empty-key check.
bool UserMarks::saveProgress(ContentsType kind, const QString &key, double fraction)
{
    if (!m_storage.dataHive())
        return false;
    const QString storeKey = progressKey(kind);
    save(storeKey, fraction > 0 ? mark_codec::withResume(list(storeKey), key, fraction)
                                : mark_codec::withoutResume(list(storeKey), key));
    // The signal names movie for every kind other than episodes, which matches the list the entry
    // went to.
    emit changed(Mark::progress, kind == ContentsType::episod ? kind : ContentsType::movie, {key});
    return true;
}

// These writes go to the given store, which may belong to any playlist, so no data hive check is
// made. Each list is overwritten with an empty string.
void UserMarks::clearHistory(KeyValueStore &store, ContentsType kind)
{
    if (kind == ContentsType::movie) {
        m_storage.writeValue(store, store_keys::watchedMovies, QString());
        m_storage.writeValue(store, store_keys::continueWatchMovies, QString());
        emit changed(Mark::watched, ContentsType::movie, {});
        emit changed(Mark::progress, ContentsType::movie, {});
        return;
    }
    if (kind == ContentsType::series) {
        m_storage.writeValue(store, store_keys::watchedSeries, QString());
        m_storage.writeValue(store, store_keys::watchedEpisods, QString());
        // Else the episodes' progress bars come back when the series is opened again.
        m_storage.writeValue(store, store_keys::continueWatchEpisods, QString());
        emit changed(Mark::watched, ContentsType::series, {});
        emit changed(Mark::watched, ContentsType::episod, {});
        emit changed(Mark::progress, ContentsType::episod, {});
        return;
    }
    // Any other kind clears the whole store, so every liked and watched list and both resume lists
    // are announced with no keys.
    store.clear();
    for (const ContentsType each :
         {ContentsType::movie, ContentsType::series, ContentsType::episod, ContentsType::channel}) {
        emit changed(Mark::liked, each, {});
        emit changed(Mark::watched, each, {});
    }
    emit changed(Mark::progress, ContentsType::movie, {});
    emit changed(Mark::progress, ContentsType::episod, {});
}
