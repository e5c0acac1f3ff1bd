#include "blocs/episods/episods_bloc.h"

#include "blocs/content/content_bloc.h"
#include "blocs/episods/series_details.h"
#include "repositories/player/player_repository.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "repositories/util/util_repository.h"
#include "shared/config/app_values.h"

#include <QCoroTimer>
#include <QLoggingCategory>
#include <QSet>

#include <algorithm>
#include <chrono>

Q_LOGGING_CATEGORY(lcEpisodsBloc, "mirelo.episods.bloc")

using namespace std::chrono_literals;
using S = EpisodsProcessStatus;

EpisodsBloc::EpisodsBloc(UtilRepository &util, PlayerRepository &player, StorageRepository &storage,
                         QObject *parent)
    : QObject(parent), m_util(util), m_player(player), m_storage(storage)
{
}

bool EpisodsBloc::emitState(EpisodsState next)
{
    if (next == m_state)
        return false;
    m_state = std::move(next);
    emit stateChanged();
    return true;
}

QCoro::Task<> EpisodsBloc::add(EpisodsEvent event)
{
    return std::visit([this](auto &&e) { return on(std::move(e)); }, std::move(event));
}

bool EpisodsBloc::buildFromDetails(const ContentModel &series, const QJsonObject &details,
                                   QList<SeasonPtr> &seasons, QList<EpisodPtr> &episods, QString &error) const
{
    const QStringList liked = m_storage.getFavoriteContents(ContentsType::episod);
    const QStringList seen = m_storage.getWatchedContents(ContentsType::episod);
    series_details::Marks marks{
        QSet<QString>(liked.begin(), liked.end()), QSet<QString>(seen.begin(), seen.end()),
        StorageRepository::splitCommaList(m_storage.getStringData(store_keys::continueWatchEpisods))};
    return series_details::read(series, details, marks,
                                m_util.getText(QStringLiteral("season"), QStringLiteral("Season")), seasons,
                                episods, error);
}

QCoro::Task<> EpisodsBloc::on(LoadEpisods e)
{
    EpisodsState loading = m_state.copyWith(S::LOADING);
    loading.seasons.clear();
    loading.episods.clear();
    // A new series starts at its first season with no episode chosen.
    loading.selectedSeasonIndex = 0;
    loading.selectedEpisodIndex = -1;
    if (emitState(std::move(loading)))
        emit listsReplaced();
    if (!e.content) {
        emitState(m_state.copyWith(S::FAILED));
        co_return;
    }
    if (appValues().isM3u) {
        EpisodsState loaded = m_state.copyWith(S::LOADED);
        loaded.seasons = e.content->seasons.value_or(QList<SeasonPtr>());
        loaded.episods = e.content->episods.value_or(QList<EpisodPtr>());
        if (emitState(std::move(loaded)))
            emit listsReplaced();
        co_return;
    }
    QList<SeasonPtr> seasons;
    QList<EpisodPtr> episods;
    QString error;
    if (!buildFromDetails(*e.content, e.details, seasons, episods, error)) {
        qCWarning(lcEpisodsBloc).noquote()
            << "episodes of series" << e.content->id << "cannot be read:" << error;
        emitState(m_state.copyWith(S::FAILED));
        co_return;
    }
    EpisodsState loaded = m_state.copyWith(S::LOADED);
    loaded.seasons = std::move(seasons);
    loaded.episods = std::move(episods);
    if (emitState(std::move(loaded)))
        emit listsReplaced();
}

QCoro::Task<> EpisodsBloc::on(WatchedEpisod e)
{
    emitState(m_state.copyWith(S::WATCH));
    const QString seriesId = e.id.section(QLatin1Char('-'), 0, 0);
    const QString episodeId = e.id.section(QLatin1Char('-'), -1);
    const QStringList seenSeries = m_storage.getWatchedContents(ContentsType::series);
    const QStringList seenEpisods = m_storage.getWatchedContents(ContentsType::episod);
    const bool seriesSeen = seenSeries.contains(seriesId) ||
                            std::any_of(seenEpisods.cbegin(), seenEpisods.cend(), [&](const QString &entry) {
                                return entry.section(QLatin1Char('-'), 0, 0) == seriesId;
                            });
    if (!seriesSeen && m_contentBloc)
        m_contentBloc->watched(ContentsType::series, seriesId);
    co_await m_player.watched(ContentsType::episod, e.id);
    EpisodsState next = m_state.copyWith(S::WATCHED);
    const auto it = std::find_if(next.episods.cbegin(), next.episods.cend(),
                                 [&](const EpisodPtr &ep) { return ep->id == episodeId; });
    if (it == next.episods.cend())
        co_return;
    (*it)->watched = true;
    emitState(std::move(next));
    emit recordsChanged({episodeId});
}

QCoro::Task<> EpisodsBloc::on(SelectEpisod e)
{
    const int current = e.isSeason ? m_state.selectedSeasonIndex : m_state.selectedEpisodIndex;
    if (e.index == current)
        co_return;
    emitState(m_state.copyWith(S::SELECTED_EPISOD));
    co_await QCoro::sleepFor(10ms);
    EpisodsState next = m_state.copyWith(S::SELECTED_SEASON);
    if (e.isSeason) {
        next.selectedSeasonIndex = e.index;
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
    emitState(std::move(next));
    co_return;
}

QCoro::Task<> EpisodsBloc::on(ClearEpisods)
{
    if (emitState(EpisodsState{}))
        emit listsReplaced();
    co_return;
}

QCoro::Task<> EpisodsBloc::on(AddToContinueEpisods e)
{
    emitState(m_state.copyWith(S::WATCH));
    co_await m_player.saveToContinueWatching(ContentsType::episod, e.id, e.progress);
    EpisodsState next = m_state.copyWith(S::WATCHED);
    const QString episodeId = e.id.section(QLatin1Char(':'), -1);
    const auto it = std::find_if(next.episods.cbegin(), next.episods.cend(),
                                 [&](const EpisodPtr &ep) { return ep->id == episodeId; });
    if (it == next.episods.cend())
        co_return;
    (*it)->progress = e.progress;
    emitState(std::move(next));
    emit recordsChanged({episodeId});
}
