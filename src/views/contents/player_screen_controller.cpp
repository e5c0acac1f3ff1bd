#include "contents/player_screen_controller.h"

#include "repositories/player/player_repository.h"
#include "shared/config/app_values.h"
#include "shared/config/service_registry.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPlayerScreen, "mirelo.player.screen")

namespace {

PlayerRepository &repository()
{
    return ServiceRegistry::instance().get<PlayerRepository>();
}

// The address of a movie or an episode: its own for an M3U playlist, else built from the account.
template <class Record> QString playUrlOf(const Record &record, const QString &kind)
{
    return appValues().isM3u ? record.m3uUrl : repository().getPlayUrl(kind, record.id, record.extension);
}

template <class List> qsizetype indexOfId(const List &list, const QString &id)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i]->id == id)
            return i;
    return -1;
}

} // namespace

PlayerScreenController::PlayerScreenController(QObject *parent) : QObject(parent) {}

void PlayerScreenController::setContentBloc(ContentBloc *bloc)
{
    if (m_contentBloc == bloc)
        return;
    m_contentBloc = bloc;
    emit blocsChanged();
}

void PlayerScreenController::setEpisodsBloc(EpisodsBloc *bloc)
{
    if (m_episodsBloc == bloc)
        return;
    if (m_episodsBloc)
        disconnect(m_episodsBloc, nullptr, this, nullptr);
    m_episodsBloc = bloc;
    if (bloc)
        connect(bloc, &EpisodsBloc::stateChanged, this, &PlayerScreenController::episodsChanged);
    emit blocsChanged();
    emit episodsChanged();
}

void PlayerScreenController::setPlayer(MpvPlayer *player)
{
    if (m_player == player)
        return;
    m_player = player;
    emit playerChanged();
}

QString PlayerScreenController::kind() const
{
    return m_isEpisod ? QStringLiteral("episod") : QStringLiteral("movie");
}

void PlayerScreenController::setKind(const QString &kind)
{
    m_isEpisod = kind == QLatin1String("episod");
    emit itemChanged();
}

QString PlayerScreenController::itemId() const
{
    if (m_isEpisod ? bool(m_episod) : bool(m_movie))
        return m_isEpisod ? m_episod->id : m_movie->id;
    return m_requestedId;
}

void PlayerScreenController::setItemId(const QString &id)
{
    m_requestedId = id;
    emit itemChanged();
}

QString PlayerScreenController::title() const
{
    if (m_isEpisod)
        return m_episod ? m_episod->title : QString();
    return m_movie ? m_movie->title : QString();
}

QList<EpisodPtr> PlayerScreenController::seasonEpisods() const
{
    if (!m_episodsBloc)
        return {};
    const EpisodsState &state = m_episodsBloc->state();
    if (state.selectedSeasonIndex < 0 || state.selectedSeasonIndex >= state.seasons.size())
        return {};
    const QString season = state.seasons[state.selectedSeasonIndex]->number;
    QList<EpisodPtr> out;
    for (const EpisodPtr &e : state.episods)
        if (e->season == season)
            out.append(e);
    return out;
}

QVariantList PlayerScreenController::episods() const
{
    QVariantList out;
    for (const EpisodPtr &e : seasonEpisods())
        out.append(QVariantMap{{QStringLiteral("id"), e->id},
                               {QStringLiteral("title"), e->title},
                               {QStringLiteral("icon"), e->icon}});
    return out;
}

int PlayerScreenController::selectedEpisodIndex() const
{
    return m_episodsBloc ? m_episodsBloc->state().selectedEpisodIndex : -1;
}

bool PlayerScreenController::start()
{
    if (m_started || !m_player)
        return false;
    m_subtitleSize = repository().getSubtitleSize();
    if (m_isEpisod) {
        const QList<EpisodPtr> list = m_episodsBloc ? m_episodsBloc->state().episods : QList<EpisodPtr>();
        const qsizetype at = indexOfId(list, m_requestedId);
        if (at < 0)
            return false;
        setEpisod(list[at]);
    } else {
        const QList<ContentPtr> list = m_contentBloc ? m_contentBloc->state().movies : QList<ContentPtr>();
        const qsizetype at = indexOfId(list, m_requestedId);
        if (at < 0)
            return false;
        setMovie(list[at]);
    }
    m_started = true;
    // Only an item opened with a saved position is ever offered a resume, even after stepping.
    if (m_progress > 0)
        connect(m_player, &MpvPlayer::positionChanged, this, &PlayerScreenController::showResumeAlert);
    reportWatched();
    openCurrent();
    m_player->setSubtitleTrack(QStringLiteral("auto"));
    return true;
}

void PlayerScreenController::setMovie(ContentPtr movie)
{
    m_movie = std::move(movie);
    beginItem(m_movie->progress, playUrlOf(*m_movie, QStringLiteral("movie")));
}

void PlayerScreenController::setEpisod(EpisodPtr episod)
{
    m_episod = std::move(episod);
    beginItem(m_episod->progress, playUrlOf(*m_episod, QStringLiteral("series")));
}

void PlayerScreenController::beginItem(double progress, const QString &playUrl)
{
    m_progress = progress;
    m_resumeAsked = false;
    m_playUrl = playUrl;
}

void PlayerScreenController::reportWatched()
{
    // The bloc tasks run on by themselves; nothing waits for them.
    if (m_isEpisod && m_episod && m_episodsBloc)
        m_episodsBloc->watched(m_episod->seriesId + QLatin1Char('-') + m_episod->id);
    else if (!m_isEpisod && m_movie && m_contentBloc)
        m_contentBloc->watched(ContentsType::movie, m_movie->id);
}

void PlayerScreenController::openCurrent()
{
    emit itemChanged();
    if (m_player)
        m_player->open(m_playUrl);
}

QString PlayerScreenController::resumeTimeText(qint64 seconds)
{
    const qint64 hours = seconds / 3600;
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    const QString minutesAndSeconds = two((seconds / 60) % 60) + QLatin1Char(':') + two(seconds % 60);
    return hours != 0 ? two(hours) + QLatin1Char(':') + minutesAndSeconds : minutesAndSeconds;
}

std::optional<double> PlayerScreenController::continueFraction(double position, double duration)
{
    const qint64 length = qint64(duration);
    if (length <= 0)
        return std::nullopt;
    const double fraction = double(qint64(position)) / double(length);
    if (fraction > 0.05 && fraction < 0.99)
        return fraction;
    return std::nullopt;
}

void PlayerScreenController::showResumeAlert(double position)
{
    if (m_resumeAsked || m_progress <= 0 || qint64(position) <= 1 || !m_player)
        return;
    m_resumeAsked = true;
    const qint64 second = qint64(double(qint64(m_player->duration())) * m_progress);
    emit itemChanged();
    emit resumeRequested(int(second), resumeTimeText(second));
}

void PlayerScreenController::addToContinue()
{
    if (!m_player)
        return;
    const std::optional<double> fraction = continueFraction(m_player->position(), m_player->duration());
    if (!fraction)
        return;
    if (m_isEpisod && m_episod && m_episodsBloc)
        m_episodsBloc->addToContinueEpisods(m_episod->seriesId + QLatin1Char(':') + m_episod->id, *fraction);
    else if (!m_isEpisod && m_movie && m_contentBloc)
        m_contentBloc->addToContinueMovies(m_movie->id, *fraction);
}

void PlayerScreenController::onSkip(bool next, int episodIndex)
{
    if (!m_started)
        return;
    addToContinue();
    if (m_isEpisod) {
        const QList<EpisodPtr> list = seasonEpisods();
        const qsizetype at = indexOfId(list, m_episod->id);
        if (at < 0)
            return;
        qsizetype target = episodIndex >= 0 ? episodIndex : (next ? at + 1 : at - 1);
        if (target < 0 || target >= list.size())
            return;
        setEpisod(list[target]);
        if (m_episodsBloc)
            m_episodsBloc->selectEpisod(false, int(target));
    } else {
        if (!m_contentBloc)
            return;
        QList<ContentPtr> list;
        for (const ContentPtr &m : m_contentBloc->state().movies)
            if (m->categoryId == m_movie->categoryId)
                list.append(m);
        const qsizetype at = indexOfId(list, m_movie->id);
        if (at < 0)
            return;
        const qsizetype target = next ? at + 1 : at - 1;
        if (target < 0 || target >= list.size())
            return;
        setMovie(list[target]);
    }
    qCDebug(lcPlayerScreen) << "stepped to item" << itemId();
    reportWatched();
    openCurrent();
}
