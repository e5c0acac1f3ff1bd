#include "blocs/episods/episods_bloc.h"

#include "blocs/content/content_bloc.h"
#include "models/json_fields.h"
#include "repositories/player/player_repository.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "repositories/util/util_repository.h"
#include "shared/config/app_values.h"

#include <QCoroTimer>
#include <QJsonArray>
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
    const QString seriesId = series.id;
    const QStringList liked = m_storage.getFavoriteContents(ContentsType::episod);
    const QStringList seen = m_storage.getWatchedContents(ContentsType::episod);
    const QSet<QString> likedSet(liked.begin(), liked.end());
    const QSet<QString> seenSet(seen.begin(), seen.end());
    const QStringList resume =
        StorageRepository::splitCommaList(m_storage.getStringData(store_keys::continueWatchEpisods));

    const QJsonValue seasonsValue = details.value(QLatin1String("seasons"));
    const QJsonValue episodesValue = details.value(QLatin1String("episodes"));
    if (!seasonsValue.isArray() || !episodesValue.isObject()) {
        error = QStringLiteral("the details have no seasons list or no episodes object");
        return false;
    }
    QList<SeasonPtr> provided;
    for (const QJsonValue &v : seasonsValue.toArray()) {
        auto season = v.isObject() ? SeasonModel::fromJson(v.toObject(), &error) : nullptr;
        if (!season)
            return false;
        provided.append(std::move(season));
    }

    // The episodes object's keys are season numbers. A parsed JSON object has lost its key order, so the
    // seasons follow their numbers (the order providers send them in).
    const QJsonObject episodes = episodesValue.toObject();
    QList<std::pair<qint64, QString>> keys;
    for (const QString &key : episodes.keys()) {
        bool ok = false;
        const qint64 number = key.toLongLong(&ok);
        if (!ok) {
            error = QStringLiteral("season key %1 is not a number").arg(key);
            return false;
        }
        keys.append({number, key});
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });

    const QString seasonWord = m_util.getText(QStringLiteral("season"), QStringLiteral("Season"));
    for (const auto &[number, key] : keys) {
        const auto match = std::find_if(provided.cbegin(), provided.cend(),
                                        [&](const SeasonPtr &s) { return s->number == key; });
        if (match != provided.cend()) {
            seasons.append(*match);
        } else {
            seasons.append(SeasonModel::fromJson(
                QJsonObject{{QStringLiteral("name"), seasonWord + QLatin1Char(' ') + key},
                            {QStringLiteral("season_number"), double(number)},
                            {QStringLiteral("cover"), series.icon}}));
        }
        const QJsonValue list = episodes.value(key);
        if (!list.isArray()) {
            error = QStringLiteral("season %1 holds no episode list").arg(key);
            return false;
        }
        for (const QJsonValue &v : list.toArray()) {
            QJsonObject episode = v.toObject();
            const QJsonValue info = episode.value(QLatin1String("info"));
            if (!v.isObject() || !info.isObject()) {
                error = QStringLiteral("an episode has no info object");
                return false;
            }
            QJsonValue picture = info.toObject().value(QLatin1String("movie_image"));
            if (picture.isUndefined() || picture.isNull()) {
                const QJsonValue seasonValue = episode.value(QLatin1String("season"));
                const auto cover = std::find_if(provided.cbegin(), provided.cend(), [&](const SeasonPtr &s) {
                    return seasonValue.isString() && s->number == seasonValue.toString();
                });
                picture = cover != provided.cend() ? (*cover)->cover : series.icon;
            }
            QString title = episode.value(QLatin1String("title")).toString();
            if (title.isEmpty()) {
                const QJsonValue num = episode.value(QLatin1String("episode_num"));
                title = series.title + QLatin1Char('-') +
                        (num.isUndefined() ? QString() : json_fields::textForm(num));
            }
            const QString episodeId = json_fields::textForm(episode.value(QLatin1String("id")));
            const QString resumeKey = seriesId + QLatin1Char(':') + episodeId;
            double progress = 0.0;
            for (const QString &entry : resume) {
                if (entry.section(QLatin1Char('-'), 0, 0) == resumeKey) {
                    progress = entry.section(QLatin1Char('-'), -1).toDouble();
                    break;
                }
            }
            const QString markKey = seriesId + QLatin1Char('-') + episodeId;
            episode.insert(QStringLiteral("title"), title);
            episode.insert(QStringLiteral("series_id"), seriesId);
            episode.insert(QStringLiteral("movie_image"), picture);
            episode.insert(QStringLiteral("liked"), likedSet.contains(markKey));
            episode.insert(QStringLiteral("watched"), seenSet.contains(markKey));
            episode.insert(QStringLiteral("progress"), progress);
            auto record = EpisodModel::fromJson(episode, &error);
            if (!record)
                return false;
            episods.append(std::move(record));
        }
    }
    return true;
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
