#pragma once

#include "blocs/content/content_bloc.h" // QPointer needs the whole type
#include "blocs/episods/episods_event.h"
#include "blocs/episods/episods_state.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

class PlayerRepository;
class StorageRepository;

// Holds the series open in the detail screen. Watched marks and resume positions go to the store first
// (through UserMarks), then to the record, then into a new state. Events run as they arrive.
class EpisodsBloc : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString searchText READ searchText NOTIFY stateChanged)
public:
    EpisodsBloc(PlayerRepository &player, StorageRepository &storage, QObject *parent = nullptr);

    const EpisodsState &state() const { return m_state; }

    // The content state told when the first episode of a series is watched.
    void setContentBloc(ContentBloc *contentBloc) { m_contentBloc = contentBloc; }

    QCoro::Task<> add(EpisodsEvent event);

    QCoro::Task<> loadEpisods(ContentRef content, Result<SeriesDetails> details)
    {
        return add(LoadEpisods{std::move(content), std::move(details)});
    }
    QCoro::Task<> watched(QString key) { return add(WatchedEpisod{std::move(key)}); }
    QCoro::Task<> selectEpisod(bool isSeason, int index) { return add(SelectEpisod{isSeason, index}); }
    QCoro::Task<> searchTitle(QString text) { return add(SearchEpisodsTitle{std::move(text)}); }
    // For the screens, which do not wait for the handler.
    Q_INVOKABLE void search(const QString &text) { [[maybe_unused]] auto handled = searchTitle(text); }
    QString searchText() const { return m_state.searchTitle; }
    QCoro::Task<> clear() { return add(ClearEpisods{}); }
    QCoro::Task<> addToContinueEpisods(QString key, double fraction)
    {
        return add(AddToContinueEpisods{std::move(key), fraction});
    }

signals:
    void stateChanged();
    // After the publish that replaced or emptied the seasons and episodes (loading, loaded, cleared).
    void listsReplaced();
    // After a watch mark or a resume position changed these episodes in place; sent even when the snapshot
    // came out equal to the current one, since the records changed all the same.
    void recordsChanged(const QStringList &episodIds);

private:
    // False when `next` equals the current state and nothing was published.
    bool emitState(EpisodsState next);
    // The user's favourites, watch marks and resume positions put on fresh episode records.
    void applyMarks(const QList<EpisodPtr> &episods) const;

    QCoro::Task<> on(LoadEpisods e);
    QCoro::Task<> on(WatchedEpisod e);
    QCoro::Task<> on(SelectEpisod e);
    QCoro::Task<> on(SearchEpisodsTitle e);
    QCoro::Task<> on(ClearEpisods e);
    QCoro::Task<> on(AddToContinueEpisods e);

    PlayerRepository &m_player;
    StorageRepository &m_storage;
    QPointer<ContentBloc> m_contentBloc;
    EpisodsState m_state;
};
