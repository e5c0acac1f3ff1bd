/*
 * Holds the catalogue state (categories, movies, series, channels, programmes, search and
 * selections) and changes it through events. add() dispatches each event to the matching on()
 * overload. Most handlers publish a transitional status and then a final one through emitState(),
 * which drops a state equal to the current one. Records are shared with the screens and are
 * changed in place, followed by a fresh state copy and recordsChanged. Whole-list changes emit
 * listsReplaced instead. m_listsGeneration lets a newer load or a clear make a running load drop
 * its answers.
 */
#include "blocs/content/content_bloc.h"

#include "repositories/content/content_repository.h"
#include "repositories/player/player_repository.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "repositories/storage/user_marks.h"

#include <QCoroTimer>
#include <QLoggingCategory>
#include <QPointer>

#include <chrono>

Q_LOGGING_CATEGORY(lcContentBloc, "mirelo.content.bloc")

using namespace std::chrono_literals;
using S = ContentProcessStatus;

namespace {
// For lists of record pointers with id(); it returns a null value of the list's element type when
// nothing matches.
template <class List> typename List::value_type findById(const List &list, const QString &id)
{
    for (const auto &record : list) {
        if (record->id() == id)
            return record;
    }
    return nullptr;
}
// Records' ids are compared in UTF-8, as their catalogue holds them: no id is decoded.
ContentRef findById(const ContentList &list, const QString &id)
{
    // The wanted id is encoded once, and each row's id is compared as raw UTF-8 bytes.
    const QByteArray wanted = id.toUtf8();
    for (qsizetype i = 0, n = list.size(); i < n; ++i) {
        if (list.catalogue()->utf8(list.rowAt(i), ContentCatalogue::Id) == wanted)
            return list.at(i);
    }
    return nullptr;
}

// The marks of a channel or a movie or series record, changed in place.
void setLiked(const ChannelRef &channel, bool liked)
{
    channel.setLiked(liked);
}
void setLiked(const ContentRef &record, bool liked)
{
    record.setLiked(liked);
}
void setWatched(const ChannelRef &channel, bool watched)
{
    channel.setWatched(watched);
}
void setWatched(const ContentRef &record, bool watched)
{
    record.setWatched(watched);
}
// missing means a movie, series or channel id that is not in the lists; otherKind means any other
// content kind, which is not looked up.
enum class RecordUpdate { done, missing, otherKind };

// Changes the movie, series or channel record `id` of `state` in place (records are shared with the screens).
template <class Change>
RecordUpdate updateRecord(const ContentState &state, ContentsType kind, const QString &id, Change change)
{
    switch (kind) {
    case ContentsType::movie:
    case ContentsType::series:
        if (const auto record = findById(kind == ContentsType::movie ? state.movies : state.series, id)) {
            change(*record);
            return RecordUpdate::done;
        }
        return RecordUpdate::missing;
    case ContentsType::channel:
        if (const auto record = findById(state.channels, id)) {
            change(*record);
            return RecordUpdate::done;
        }
        return RecordUpdate::missing;
    default:
        // Kinds other than movie, series and channel touch no record.
        return RecordUpdate::otherKind;
    }
}

// False for a movie, series or channel id the current lists do not hold, such as a record of the playlist
// shown before a switch: its mark must not land in the new playlist's store.
bool holdsRecord(const ContentState &state, ContentsType kind, const QString &id)
{
    // The empty change makes this a lookup only. Kinds other than movie, series and channel count
    // as held, so their events go on.
    return updateRecord(state, kind, id, [](auto &) {}) != RecordUpdate::missing;
}

} // namespace

ContentBloc::ContentBloc(ContentRepository &content, PlayerRepository &player, StorageRepository &storage,
                         QObject *parent)
    : QObject(parent), m_content(content), m_player(player), m_storage(storage)
{
}

bool ContentBloc::emitState(ContentState next)
{
    // Returns false for an unchanged state, so callers skip follow-up signals such as
    // listsReplaced.
    if (next == m_state)
        return false;
    m_state = std::move(next);
    emit stateChanged();
    return true;
}

QCoro::Task<> ContentBloc::add(ContentEvent event)
{
    // std::visit picks the on() overload for the event's alternative and hands back that
    // overload's task.
    return std::visit([this](auto &&e) { return on(std::move(e)); }, std::move(event));
}

QCoro::Task<> ContentBloc::on(LoadContents e)
{
    // A newer load or a clearing overtakes this one (a second playlist switch): its answers then belong to
    // a playlist no longer selected and are dropped.
    const quint64 load = ++m_listsGeneration;
    // Everything from the previous playlist is emptied and the selections reset to -1, so the
    // screens show no stale records while loading.
    ContentState loading = m_state.copyWith(S::LOADING);
    loading.movieCategories.clear();
    loading.seriesCategories.clear();
    loading.channelCategories.clear();
    loading.movies.clear();
    loading.series.clear();
    loading.channels.clear();
    loading.guideAddresses.clear();
    loading.searchTitle.clear();
    loading.selectedChannelCategoryIndex = -1;
    loading.selectedChannelIndex = -1;
    loading.programs.reset();
    loading.selectedProgramIndex = -1;
    // The account is stored right away, so the state shows which playlist is loading.
    loading.account = e.account;
    if (emitState(std::move(loading)))
        emit listsReplaced();

    QList<CategoryPtr> movieCategories, seriesCategories, channelCategories;
    ContentList movies, series;
    QList<ChannelRef> channels;
    QStringList guideAddresses;
    const ProviderAccount &account = e.account;
    // A selection starts the load and leaves it running: the state holder may be gone when it ends.
    QPointer<ContentBloc> self(this);
    if (account.isM3u()) {
        const QString playlistUrl = account.playlistUrl();
        auto catalogue = co_await m_content.parseM3U(playlistUrl);
        // After the wait, the holder may be gone, or a newer load or a clear may have started;
        // either way the answers are dropped and nothing is published.
        if (!self || load != m_listsGeneration)
            co_return;
        // A failed parse still ends in LOADED, with empty lists.
        if (catalogue) {
            movieCategories = std::move(catalogue->movieCategories);
            seriesCategories = std::move(catalogue->seriesCategories);
            channelCategories = std::move(catalogue->channelCategories);
            movies = std::move(catalogue->movies);
            series = std::move(catalogue->series);
            channels = std::move(catalogue->channels);
            guideAddresses = std::move(catalogue->guideAddresses);
        }
    } else {
        // The provider path leaves the guide addresses empty.
        ContentRepository::Catalogue catalogue = co_await m_content.getCatalogue(account);
        if (!self || load != m_listsGeneration)
            co_return;
        movieCategories = std::move(catalogue.movieCategories);
        seriesCategories = std::move(catalogue.seriesCategories);
        channelCategories = std::move(catalogue.channelCategories);
        movies = std::move(catalogue.movies);
        series = std::move(catalogue.series);
        channels = std::move(catalogue.channels);
    }
    // Copied from m_state as it is now, not from the loading state, so marks and selections
    // changed during the wait are kept.
    ContentState loaded = m_state.copyWith(S::LOADED);
    loaded.movieCategories = std::move(movieCategories);
    loaded.seriesCategories = std::move(seriesCategories);
    loaded.channelCategories = std::move(channelCategories);
    loaded.movies = std::move(movies);
    loaded.series = std::move(series);
    loaded.channels = std::move(channels);
    loaded.guideAddresses = std::move(guideAddresses);
    if (emitState(std::move(loaded)))
        emit listsReplaced();
}

QCoro::Task<> ContentBloc::on(SearchContentTitle e)
{
    // The status changes twice, so both states are published even when the title is unchanged; the
    // 10 ms pause lets the SEARCH state be seen first.
    emitState(m_state.copyWith(S::SEARCH));
    co_await QCoro::sleepFor(10ms);
    ContentState next = m_state.copyWith(S::SEARCHED);
    next.searchTitle = e.searchTitle;
    emitState(std::move(next));
}

QCoro::Task<> ContentBloc::on(ClearContentSearch)
{
    emitState(m_state.copyWith(S::SEARCH));
    co_await QCoro::sleepFor(10ms);
    ContentState next = m_state.copyWith(S::SEARCHED);
    next.searchTitle.clear();
    // Clearing the search also drops the channel and category selection, since the indexes
    // referred to the filtered lists.
    next.selectedChannelIndex = -1;
    next.selectedChannelCategoryIndex = -1;
    emitState(std::move(next));
}

QCoro::Task<> ContentBloc::on(LikedContent e)
{
    // A mark for a record outside the current lists, such as one from the playlist shown before a
    // switch, changes nothing, not even the store.
    if (!holdsRecord(m_state, e.contentType, e.id))
        co_return;
    emitState(m_state.copyWith(S::LIKE));
    // The stored mark is toggled, while the record is set to e.liked.
    m_storage.marks().toggleLiked(e.contentType, e.id);
    ContentState next = m_state.copyWith(S::LIKED);
    // For a kind other than movie, series or channel, the store has already changed but no LIKED
    // state is published.
    if (updateRecord(next, e.contentType, e.id, [&](auto &record) { setLiked(record, e.liked); }) !=
        RecordUpdate::done)
        co_return;
    emitState(std::move(next));
    emit recordsChanged(e.contentType, {e.id});
}

QCoro::Task<> ContentBloc::on(WatchedContent e)
{
    if (!holdsRecord(m_state, e.contentType, e.id))
        co_return;
    emitState(m_state.copyWith(S::WATCH));
    m_storage.marks().markWatched(e.contentType, e.id);
    ContentState next = m_state.copyWith(S::WATCHED);
    const RecordUpdate update =
        updateRecord(next, e.contentType, e.id, [](auto &record) { setWatched(record, true); });
    // For other kinds, WATCHED is still published, but with no recordsChanged, since no record
    // changed.
    if (update == RecordUpdate::missing)
        co_return;
    emitState(std::move(next));
    if (update == RecordUpdate::done)
        emit recordsChanged(e.contentType, {e.id});
}

QCoro::Task<> ContentBloc::on(AddToContinueMovies e)
{
    if (!holdsRecord(m_state, ContentsType::movie, e.id))
        co_return;
    emitState(m_state.copyWith(S::WATCH));
    m_storage.marks().saveProgress(ContentsType::movie, e.id, e.progress);
    ContentState next = m_state.copyWith(S::WATCHED);
    // The record is shared with the current state, so setProgress changes what the screens hold
    // before the new state is published.
    const auto record = findById(next.movies, e.id);
    if (!record)
        co_return;
    record->setProgress(e.progress);
    emitState(std::move(next));
    emit recordsChanged(ContentsType::movie, {e.id});
}

QCoro::Task<> ContentBloc::on(ClearLocalContent e)
{
    emitState(m_state.copyWith(S::CLEAR));
    // Without an id source, only the core data and the records on screen are cleared.
    const QStringList ids = m_playlistIds ? m_playlistIds() : QStringList();
    // Any kind other than movie or series, such as channel, clears everything.
    const bool everything = e.contentType != ContentsType::movie && e.contentType != ContentsType::series;
    if (everything)
        m_storage.clearCoreData(); // not awaited: the store empties its memory at once
    for (const QString &id : ids) {
        QString error;
        // Each playlist's marks live in its own store, opened by name one after another.
        auto store = co_await m_storage.stores().open(StorageRepository::setBoxName(id), &error);
        if (!store) {
            // The other playlists and the records on screen are still cleared.
            qCWarning(lcContentBloc).noquote() << "clearing playlist" << id << "failed:" << error;
            continue;
        }
        // Only the history of e.contentType is cleared in each store.
        m_storage.marks().clearHistory(*store, e.contentType);
    }
    ContentState next = m_state.copyWith(S::CLEARED);
    if (e.contentType == ContentsType::movie) {
        for (const auto &m : next.movies) {
            m->setWatched(false);
            m->setProgress(0.0);
        }
    } else if (e.contentType == ContentsType::series) {
        for (const auto &s : next.series) {
            s->setWatched(false);
            s->setProgress(0.0);
        }
    } else {
        for (const auto &c : next.channels) {
            c->setWatched(false);
            c->setLiked(false);
        }
        // Clearing everything also drops likes, watched marks and progress on movies and series.
        for (const auto *list : {&next.movies, &next.series}) {
            for (const auto &m : *list) {
                m->setLiked(false);
                m->setWatched(false);
                m->setProgress(0.0);
            }
        }
    }
    emitState(std::move(next));
    // recordsChanged carries an empty id list here. Clearing everything sends it for all three
    // kinds and then emits cacheCleared.
    if (e.contentType == ContentsType::movie || e.contentType == ContentsType::series) {
        emit recordsChanged(e.contentType, {});
    } else {
        for (const ContentsType kind : {ContentsType::movie, ContentsType::series, ContentsType::channel})
            emit recordsChanged(kind, {});
        emit cacheCleared();
    }
}

QCoro::Task<> ContentBloc::on(SelectChannel e)
{
    // A new category resets the channel index to -1. Selecting the current index again publishes
    // nothing.
    if (e.isCategory) {
        if (e.index != m_state.selectedChannelCategoryIndex) {
            ContentState next = m_state.copyWith(S::SELECTED_CATEGORY);
            next.selectedChannelCategoryIndex = e.index;
            next.selectedChannelIndex = -1;
            emitState(std::move(next));
        }
    } else if (e.index != m_state.selectedChannelIndex) {
        ContentState next = m_state.copyWith(S::SELECTED_CONTENT);
        next.selectedChannelIndex = e.index;
        emitState(std::move(next));
    }
    co_return;
}

QCoro::Task<> ContentBloc::on(UpdatePrograms e)
{
    emitState(m_state.copyWith(S::UPDATE_PROGRAMS));
    ContentState next = m_state.copyWith(S::UPDATED_PROGRAMS);
    // The programmes are moved in, and the programme selection resets, because the old index
    // referred to the previous list.
    next.programs = std::move(e.programs);
    next.selectedProgramIndex = -1;
    emitState(std::move(next));
    co_return;
}

QCoro::Task<> ContentBloc::on(SelectProgram e)
{
    emitState(m_state.copyWith(S::SELECT_PROGRAM));
    ContentState next = m_state.copyWith(S::SELECTED_PROGRAM);
    // The index is stored as given.
    next.selectedProgramIndex = e.index;
    emitState(std::move(next));
    co_return;
}

QCoro::Task<> ContentBloc::on(ClearContents)
{
    // Raising the counter makes any running load drop its answers when its wait ends.
    ++m_listsGeneration;
    ContentState next = m_state.copyWith(S::INIT);
    next.movieCategories.clear();
    next.seriesCategories.clear();
    next.channelCategories.clear();
    next.movies.clear();
    next.series.clear();
    next.channels.clear();
    // The account is reset too, so the state names no playlist.
    next.account = ProviderAccount();
    if (emitState(std::move(next)))
        emit listsReplaced();
    co_return;
}
