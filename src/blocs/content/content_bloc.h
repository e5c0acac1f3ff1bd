#pragma once

#include "blocs/content/content_event.h"
#include "blocs/content/content_state.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <functional>

class ContentRepository;
class PlayerRepository;
class StorageRepository;

// Holds the selected playlist's catalogue and applies the user's favourites, watch history and resume
// positions: the store first (through UserMarks), then the record, then a new state. Each event
// runs as it arrives (no queue), so a handler that waits can be overtaken; its second state is built from
// the state current when it resumes.
class ContentBloc : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString searchText READ searchText NOTIFY stateChanged)
public:
    ContentBloc(ContentRepository &content, PlayerRepository &player, StorageRepository &storage,
                QObject *parent = nullptr);

    const ContentState &state() const { return m_state; }

    // The ids of the playlists the playlist state holds (whose stores the clearing operations touch).
    void setPlaylistIdsSource(std::function<QStringList()> source) { m_playlistIds = std::move(source); }

    // Handles one event. The returned task may be dropped: the handler runs on regardless.
    QCoro::Task<> add(ContentEvent event);

    QCoro::Task<> loadContents(ProviderAccount account) { return add(LoadContents{std::move(account)}); }
    QCoro::Task<> searchTitle(QString text) { return add(SearchContentTitle{std::move(text)}); }
    QCoro::Task<> clearSearch() { return add(ClearContentSearch{}); }
    // For the screens, which do not wait for the handler.
    Q_INVOKABLE void clearSearchText() { [[maybe_unused]] auto handled = clearSearch(); }
    Q_INVOKABLE void search(const QString &text) { [[maybe_unused]] auto handled = searchTitle(text); }
    QString searchText() const { return m_state.searchTitle; }
    QCoro::Task<> liked(ContentsType kind, QString id, bool flag)
    {
        return add(LikedContent{kind, std::move(id), flag});
    }
    QCoro::Task<> watched(ContentsType kind, QString id) { return add(WatchedContent{kind, std::move(id)}); }
    QCoro::Task<> addToContinueMovies(QString id, double fraction)
    {
        return add(AddToContinueMovies{std::move(id), fraction});
    }
    QCoro::Task<> clearLocalContent(ContentsType kind) { return add(ClearLocalContent{kind}); }
    QCoro::Task<> selectChannel(bool isCategory, int index) { return add(SelectChannel{isCategory, index}); }
    QCoro::Task<> updatePrograms(QList<ProgramPtr> programs)
    {
        return add(UpdatePrograms{std::move(programs)});
    }
    QCoro::Task<> selectProgram(int index) { return add(SelectProgram{index}); }
    QCoro::Task<> clear() { return add(ClearContents{}); }

signals:
    void stateChanged();
    // After the publish that replaced or emptied the six lists (loading, loaded, cleared): models reset.
    void listsReplaced();
    // After a like, a watch mark or a resume position changed records of `kind` in place (movie, series or
    // channel). An empty `ids` means every record of that kind. Sent even when the snapshot came out equal to
    // the current one (two overlapping changes), since the records changed all the same.
    void recordsChanged(ContentsType kind, const QStringList &ids);
    // After "Clear Cache" emptied every playlist's store: caches kept beside them go as well.
    void cacheCleared();

private:
    // False when `next` equals the current state and nothing was published.
    bool emitState(ContentState next);

    QCoro::Task<> on(LoadContents e);
    QCoro::Task<> on(SearchContentTitle e);
    QCoro::Task<> on(ClearContentSearch e);
    QCoro::Task<> on(LikedContent e);
    QCoro::Task<> on(WatchedContent e);
    QCoro::Task<> on(AddToContinueMovies e);
    QCoro::Task<> on(ClearLocalContent e);
    QCoro::Task<> on(SelectChannel e);
    QCoro::Task<> on(UpdatePrograms e);
    QCoro::Task<> on(SelectProgram e);
    QCoro::Task<> on(ClearContents e);

    ContentRepository &m_content;
    PlayerRepository &m_player;
    StorageRepository &m_storage;
    std::function<QStringList()> m_playlistIds;
    ContentState m_state;
    // Counts the loads and clearings of the lists, so that an overtaken load can tell.
    quint64 m_listsGeneration = 0;
};
