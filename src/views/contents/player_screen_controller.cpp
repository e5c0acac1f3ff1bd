/*
 * Drives one playback from the player screen. The screen sets the kind, item id, blocs and player,
 * then calls start, which takes effect only once. start opens a PlayerSession on the requested
 * movie or episode, connects the player's position and end signals, reports the item as watched
 * and opens its stream. From then on the session holds the current item: skipping, ending and
 * saving a resume position read its keys and write them back to the bloc of the current kind.
 * Episodes come from the episodes bloc's selected season, which also feeds the episode list shown
 * on the screen.
 */
#include "contents/player_screen_controller.h"

#include "app/app_context.h"
#include "repositories/player/subtitle_size.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPlayerScreen, "mirelo.player.screen")

PlayerScreenController::PlayerScreenController(QObject *parent) : QObject(parent) {}

void PlayerScreenController::setContentBloc(ContentBloc *bloc)
{
    if (m_contentBloc == bloc)
        return;
    // The content bloc is only read on demand, so no signal is connected.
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
    // The episode list property follows every episodes state change.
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
    // Anything other than "episod" means a movie, and itemChanged is sent even when the kind did
    // not change.
    m_isEpisod = kind == QLatin1String("episod");
    emit itemChanged();
}

QString PlayerScreenController::itemId() const
{
    // Once the session is open the id follows it, so a skip shows the stepped item; before that it
    // is the requested id.
    return m_session.isOpen() ? m_session.itemId() : m_requestedId;
}

void PlayerScreenController::setItemId(const QString &id)
{
    m_requestedId = id;
    emit itemChanged();
}

QList<EpisodPtr> PlayerScreenController::seasonEpisods() const
{
    if (!m_episodsBloc)
        return {};
    const EpisodsState &state = m_episodsBloc->state();
    // Without a valid selected season there are no episodes to list or step through.
    if (state.selectedSeasonIndex < 0 || state.selectedSeasonIndex >= state.seasons.size())
        return {};
    return PlayerSession::seasonEpisods(state.episods, state.seasons[state.selectedSeasonIndex]->number);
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
    const AppContext *context = AppContext::of(this);
    // start works only once, and only with a player and an AppContext found for this object.
    if (m_started || !m_player || !context)
        return false;
    // The subtitle size is read once, at start.
    m_subtitleSize = context->subtitleSize().get();
    if (m_contentBloc)
        m_session.setAccount(m_contentBloc->state().account);
    // Opening fails when the needed bloc is missing or the session cannot open the requested id;
    // m_started then stays false, so start can be called again.
    const bool opened =
        m_isEpisod ? m_episodsBloc && m_session.openEpisod(m_episodsBloc->state().episods, m_requestedId)
                   : m_contentBloc && m_session.openMovie(m_contentBloc->state().movies, m_requestedId);
    if (!opened)
        return false;
    m_started = true;
    // Connections are made only after a successful open, and only once, because m_started blocks a
    // repeat.
    connect(m_player, &MpvPlayer::positionChanged, this, &PlayerScreenController::showResumeAlert);
    connect(m_player, &MpvPlayer::endReached, this, &PlayerScreenController::onEnded);
    // The item counts as watched as soon as playback starts, and again when it ends.
    reportWatched();
    openCurrent();
    m_player->setSubtitleTrack(QStringLiteral("auto"));
    return true;
}

void PlayerScreenController::reportWatched()
{
    // The bloc tasks run on by themselves; nothing waits for them.
    if (m_isEpisod && m_episodsBloc)
        m_episodsBloc->watched(m_session.watchedKey());
    else if (!m_isEpisod && m_contentBloc)
        m_contentBloc->watched(ContentsType::movie, m_session.watchedKey());
}

void PlayerScreenController::openCurrent()
{
    emit itemChanged();
    if (!m_player)
        return;
    StreamHeaders headers; // an M3U entry's own, if it names any
    // An episode's headers are used first, else the movie's; with neither the headers stay empty.
    if (m_session.episod())
        headers = m_session.episod()->headers;
    else if (m_session.movie())
        headers = m_session.movie()->headers();
    m_player->open(m_session.playUrl(),
                   PlayerLoadOptions{headers.userAgent(), headers.referrer(), headers.origin()});
}

void PlayerScreenController::showResumeAlert(double position)
{
    if (!m_player)
        return;
    // takeResumeSecond returns a second only when the session offers a resume at this position;
    // otherwise nothing is shown.
    const std::optional<qint64> second = m_session.takeResumeSecond(position, m_player->duration());
    if (!second)
        return;
    emit itemChanged();
    emit resumeRequested(int(*second), PlayerSession::resumeTimeText(*second));
}

void PlayerScreenController::onEnded()
{
    if (!m_session.isOpen())
        return;
    reportWatched();
    QString nextTitle;
    if (m_isEpisod && m_episodsBloc) {
        // A resume fraction of 0 is stored for the finished episode.
        m_episodsBloc->addToContinueEpisods(m_session.continueKey(), 0);
        const QList<EpisodPtr> season = seasonEpisods();
        // Stopping at i + 1 < size gives the last episode no next title; finishing the second of
        // three episodes gives the third's title, or its id when that title is empty.
        for (qsizetype i = 0; i + 1 < season.size(); ++i)
            if (season[i]->id == m_session.itemId())
                nextTitle = season[i + 1]->title.isEmpty() ? season[i + 1]->id : season[i + 1]->title;
    } else if (!m_isEpisod && m_contentBloc) {
        m_contentBloc->addToContinueMovies(m_session.continueKey(), 0);
    }
    // nextTitle stays empty for movies and for a season's last episode.
    emit finished(nextTitle);
}

void PlayerScreenController::addToContinue()
{
    if (!m_player || !m_session.isOpen())
        return;
    // When fractionToSave returns nothing, no resume position is stored.
    const std::optional<double> fraction =
        m_session.fractionToSave(m_player->position(), m_player->duration());
    if (!fraction)
        return;
    if (m_isEpisod && m_episodsBloc)
        m_episodsBloc->addToContinueEpisods(m_session.continueKey(), *fraction);
    else if (!m_isEpisod && m_contentBloc)
        m_contentBloc->addToContinueMovies(m_session.continueKey(), *fraction);
}

void PlayerScreenController::onSkip(bool next, int episodIndex)
{
    if (!m_started)
        return;
    // The position in the item being left is saved before the step.
    addToContinue();
    if (m_isEpisod) {
        // A negative target means there is no episode to step to, and playback stays on the
        // current item.
        const int target = m_session.stepEpisod(seasonEpisods(), next, episodIndex);
        if (target < 0)
            return;
        if (m_episodsBloc)
            m_episodsBloc->selectEpisod(false, target);
    } else if (!m_contentBloc || !m_session.stepMovie(m_contentBloc->state().movies, next)) {
        return;
    }
    qCDebug(lcPlayerScreen) << "stepped to item" << itemId();
    // The stepped-to item is reported watched and its stream opened, the same way start does.
    reportWatched();
    openCurrent();
}
