/*
 * Turns episode events into published snapshots of the open series. add sends each event to its on
 * handler, and every handler copies the current state with a new status and passes it to
 * emitState, which publishes only a state unequal to the one held. Loading replaces the season and
 * episode lists and then signals listsReplaced. Watch marks and resume positions are written to
 * the store first, then set on the matching episode record through its pointer, and are then
 * announced with recordsChanged. Nothing queues the handlers, so one that awaits can interleave
 * with later events.
 */
#include "blocs/episods/episods_bloc.h"

#include "blocs/content/content_bloc.h"
#include "repositories/player/player_repository.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/user_marks.h"

#include <QCoroTimer>
#include <QLoggingCategory>
#include <QSet>

#include <algorithm>
#include <chrono>

Q_LOGGING_CATEGORY(lcEpisodsBloc, "mirelo.episods.bloc")

using namespace std::chrono_literals;
using S = EpisodsProcessStatus;

EpisodsBloc::EpisodsBloc(PlayerRepository &player, StorageRepository &storage, QObject *parent)
    : QObject(parent), m_player(player), m_storage(storage)
{
}

bool EpisodsBloc::emitState(EpisodsState next)
{
    // Equality ignores both selection indices, so a state that differs only in them stops here;
    // the selection handler also changes the status, and that lets its snapshot through.
    if (next == m_state)
        return false;
    m_state = std::move(next);
    emit stateChanged();
    return true;
}

QCoro::Task<> EpisodsBloc::add(EpisodsEvent event)
{
    // std::visit picks the on overload from the event's alternative, and the handler's task is
    // returned, so awaiting add awaits the handler.
    return std::visit([this](auto &&e) { return on(std::move(e)); }, std::move(event));
}

void EpisodsBloc::applyMarks(const QList<EpisodPtr> &episods) const
{
    const UserMarks &stored = m_storage.marks();
    const QStringList likedList = stored.liked(ContentsType::episod);
    const QStringList seenList = stored.watched(ContentsType::episod);
    // The sets are built once, so each episode costs hash lookups rather than list scans.
    const QSet<QString> liked(likedList.begin(), likedList.end());
    const QSet<QString> seen(seenList.begin(), seenList.end());
    const QHash<QString, double> progress = stored.progress(ContentsType::episod);
    for (const EpisodPtr &episod : episods) {
        // Favourites and watch marks are looked up by the mark text and progress by the resume
        // text; an episode with no stored progress gets 0.0.
        const mark_codec::EpisodeKey key{episod->seriesId, episod->id};
        episod->liked = liked.contains(key.markText());
        episod->watched = seen.contains(key.markText());
        episod->progress = progress.value(key.resumeText(), 0.0);
    }
}

QCoro::Task<> EpisodsBloc::on(LoadEpisods e)
{
    // Each load first publishes an emptied state, so the screens drop the previous series before
    // the result is known.
    EpisodsState loading = m_state.copyWith(S::LOADING);
    loading.seasons.clear();
    loading.episods.clear();
    // A new series starts at its first season with no episode chosen.
    loading.selectedSeasonIndex = 0;
    loading.selectedEpisodIndex = -1;
    // listsReplaced follows only an actual publish; a second load while already LOADING with empty
    // lists publishes nothing.
    if (emitState(std::move(loading)))
        emit listsReplaced();
    // A missing series still leaves the emptied lists published, now with FAILED.
    if (!e.content) {
        emitState(m_state.copyWith(S::FAILED));
        co_return;
    }
    // A series of an M3U playlist came with its seasons and episodes; there are no details to read.
    if (e.content->episods()) {
        EpisodsState loaded = m_state.copyWith(S::LOADED);
        loaded.seasons = e.content->seasons().value_or(QList<SeasonPtr>());
        loaded.episods = e.content->episods().value_or(QList<EpisodPtr>());
        if (emitState(std::move(loaded)))
            emit listsReplaced();
        co_return;
    }
    // get_if gives null when the details hold a Failure, and the Failure's message is then the one
    // logged.
    const SeriesDetails *details = std::get_if<SeriesDetails>(&e.details);
    if (!details || !details->episodsError.isEmpty()) {
        qCWarning(lcEpisodsBloc).noquote()
            << "episodes of series" << e.content->id()
            << "cannot be read:" << (details ? details->episodsError : std::get<Failure>(e.details).message);
        emitState(m_state.copyWith(S::FAILED));
        co_return;
    }
    // The marks go on before the first LOADED snapshot, so the screens never show these episodes
    // unmarked.
    applyMarks(details->episods);
    EpisodsState loaded = m_state.copyWith(S::LOADED);
    loaded.seasons = details->seasons;
    loaded.episods = details->episods;
    if (emitState(std::move(loaded)))
        emit listsReplaced();
}

QCoro::Task<> EpisodsBloc::on(WatchedEpisod e)
{
    emitState(m_state.copyWith(S::WATCH));
    // The event's id is "<series id>-<episode id>", split here into its two parts.
    const mark_codec::EpisodeKey key = mark_codec::EpisodeKey::fromMarkText(e.id);
    const QString &episodeId = key.episodeId;
    UserMarks &marks = m_storage.marks();
    // The content bloc hears of it only while the series is not yet started and only if it was set
    // and still exists; the check runs before this episode's mark is stored.
    if (!marks.seriesStarted(key.seriesId) && m_contentBloc)
        m_contentBloc->watched(ContentsType::series, key.seriesId);
    // The mark is stored even when the episode is not in the open list.
    marks.markWatched(ContentsType::episod, e.id);
    EpisodsState next = m_state.copyWith(S::WATCHED);
    const auto it = std::find_if(next.episods.cbegin(), next.episods.cend(),
                                 [&](const EpisodPtr &ep) { return ep->id == episodeId; });
    // An episode outside the open series leaves WATCH published with no further snapshot and no
    // recordsChanged, though the mark stays stored.
    if (it == next.episods.cend())
        co_return;
    (*it)->watched = true;
    emitState(std::move(next));
    // Sent even when the snapshot was equal and not published, since the record changed in place.
    emit recordsChanged({episodeId});
}

QCoro::Task<> EpisodsBloc::on(SelectEpisod e)
{
    // Choosing the season or episode already selected does nothing.
    const int current = e.isSeason ? m_state.selectedSeasonIndex : m_state.selectedEpisodIndex;
    if (e.index == current)
        co_return;
    // SELECTED_EPISOD is published first; after 10 ms the SELECTED_SEASON snapshot carries the new
    // index, for seasons and episodes alike, copied from the state as it stands after the pause.
    emitState(m_state.copyWith(S::SELECTED_EPISOD));
    co_await QCoro::sleepFor(10ms);
    EpisodsState next = m_state.copyWith(S::SELECTED_SEASON);
    if (e.isSeason) {
        next.selectedSeasonIndex = e.index;
        // A new season clears the episode choice.
        next.selectedEpisodIndex = -1;
    } else {
        next.selectedEpisodIndex = e.index;
    }
    emitState(std::move(next));
}

QCoro::Task<> EpisodsBloc::on(SearchEpisodsTitle e)
{
    EpisodsState next = m_state.copyWith(S::SEARCH);
    next.searchTitle = e.searchTitle;
    // Repeating the same search text while in SEARCH publishes nothing.
    emitState(std::move(next));
    co_return;
}

QCoro::Task<> EpisodsBloc::on(ClearEpisods)
{
    // A state already at its defaults gives neither a publish nor listsReplaced.
    if (emitState(EpisodsState{}))
        emit listsReplaced();
    co_return;
}

QCoro::Task<> EpisodsBloc::on(AddToContinueEpisods e)
{
    emitState(m_state.copyWith(S::WATCH));
    // The progress is stored before the record changes, and it is stored even when the episode is
    // not open.
    m_storage.marks().saveProgress(ContentsType::episod, e.id, e.progress);
    EpisodsState next = m_state.copyWith(S::WATCHED);
    // The event's id is "<series id>:<episode id>"; only the episode part finds the record.
    const QString episodeId = mark_codec::EpisodeKey::fromResumeText(e.id).episodeId;
    const auto it = std::find_if(next.episods.cbegin(), next.episods.cend(),
                                 [&](const EpisodPtr &ep) { return ep->id == episodeId; });
    if (it == next.episods.cend())
        co_return;
    (*it)->progress = e.progress;
    emitState(std::move(next));
    emit recordsChanged({episodeId});
}
