/*
 * Holds the one item the player shows, a movie record or an episode but never both, with its saved
 * fraction, play address and whether the resume question was put. Opening looks an id up in a
 * list, and stepping moves within a category or season. Both end in setMovie or setEpisod, which
 * build the address from the account held at that moment. Only opening decides whether resuming is
 * offered, so stepping keeps that choice.
 */
#include "repositories/player/player_session.h"

#include "models/mark_codec.h"
#include "models/play_address.h"

namespace {

// Linear scan for records with an id field. The first match wins, and -1 means the id is absent or
// the list is empty.
template <class List> qsizetype indexOfId(const List &list, const QString &id)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i]->id == id)
            return i;
    return -1;
}

// Same scan for content records, whose id is a method. A ContentList argument picks this overload
// over the template.
qsizetype indexOfId(const ContentList &list, const QString &id)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i]->id() == id)
            return i;
    return -1;
}

} // namespace

bool PlayerSession::openMovie(const ContentList &movies, const QString &id)
{
    const qsizetype at = indexOfId(movies, id);
    if (at < 0)
        return false;
    setMovie(movies[at]);
    // Set here, after setMovie has read the record's progress, and never by stepping.
    m_offersResume = m_progress > 0;
    return true;
}

bool PlayerSession::openEpisod(const QList<EpisodPtr> &episods, const QString &id)
{
    const qsizetype at = indexOfId(episods, id);
    if (at < 0)
        return false;
    setEpisod(episods[at]);
    m_offersResume = m_progress > 0;
    return true;
}

QString PlayerSession::itemId() const
{
    return m_episod ? m_episod->id : m_movie ? m_movie->id() : QString();
}

QString PlayerSession::cover() const
{
    return m_episod ? m_episod->icon : m_movie ? m_movie->icon() : QString();
}

QString PlayerSession::title() const
{
    return m_episod ? m_episod->title : m_movie ? m_movie->title() : QString();
}

void PlayerSession::setMovie(ContentRef movie)
{
    m_movie = std::move(movie);
    // Clearing the episode keeps at most one item current, which the accessors rely on when they
    // test the episode first.
    m_episod.reset();
    m_progress = m_movie->progress();
    // Built from the account as it is now. A later setAccount does not change it until an item is
    // set again.
    m_playUrl = play_address::movie(m_account, *m_movie);
    m_resumeAsked = false;
}

void PlayerSession::setEpisod(EpisodPtr episod)
{
    m_episod = std::move(episod);
    m_movie.reset();
    m_progress = m_episod->progress;
    m_playUrl = play_address::episode(m_account, *m_episod);
    m_resumeAsked = false;
}

std::optional<qint64> PlayerSession::takeResumeSecond(double position, double duration)
{
    // The position is cut to whole seconds, so 1.9 still counts as too early.
    if (!m_offersResume || m_resumeAsked || m_progress <= 0 || qint64(position) <= 1)
        return std::nullopt;
    m_resumeAsked = true;
    // Example: a duration of 5400.7 and progress of 0.5 give 5400 × 0.5 = 2700.
    return qint64(double(qint64(duration)) * m_progress);
}

QString PlayerSession::continueKey() const
{
    return m_episod  ? mark_codec::EpisodeKey{m_episod->seriesId, m_episod->id}.resumeText()
           : m_movie ? m_movie->id()
                     : QString();
}

QString PlayerSession::watchedKey() const
{
    return m_episod  ? mark_codec::EpisodeKey{m_episod->seriesId, m_episod->id}.markText()
           : m_movie ? m_movie->id()
                     : QString();
}

bool PlayerSession::stepMovie(const ContentList &movies, bool next)
{
    if (!m_movie)
        return false;
    ContentList category;
    for (const ContentRef &m : movies)
        if (m->categoryId() == m_movie->categoryId())
            category.append(m);
    // The index counts only movies of the same category, kept in the order of movies.
    const qsizetype at = indexOfId(category, m_movie->id());
    if (at < 0)
        return false;
    // For the first movie with next false, the target is -1, so the result is false and there is
    // no wrap-around.
    const qsizetype target = next ? at + 1 : at - 1;
    if (target < 0 || target >= category.size())
        return false;
    setMovie(category[target]);
    return true;
}

int PlayerSession::stepEpisod(const QList<EpisodPtr> &season, bool next, int chosen)
{
    if (!m_episod)
        return -1;
    const qsizetype at = indexOfId(season, m_episod->id);
    if (at < 0)
        return -1;
    // A chosen index equal to the current one still resets the item, so the resume question may be
    // asked again.
    const qsizetype target = chosen >= 0 ? chosen : (next ? at + 1 : at - 1);
    if (target < 0 || target >= season.size())
        return -1;
    setEpisod(season[target]);
    return int(target);
}

QString PlayerSession::resumeTimeText(qint64 seconds)
{
    // Example: 3909 gives hours 1, minutes 5 and seconds 9, so "01:05:09". Hours are not wrapped
    // at 24.
    const qint64 hours = seconds / 3600;
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    const QString minutesAndSeconds = two((seconds / 60) % 60) + QLatin1Char(':') + two(seconds % 60);
    return hours != 0 ? two(hours) + QLatin1Char(':') + minutesAndSeconds : minutesAndSeconds;
}

std::optional<double> PlayerSession::continueFraction(double position, double duration)
{
    const qint64 length = qint64(duration);
    if (length <= 0)
        return std::nullopt;
    // Example: 600.9 of 3600 gives 600/3600 ≈ 0.167, which is kept; 3570 of 3600 gives 0.992,
    // which is dropped. The bounds are exclusive.
    const double fraction = double(qint64(position)) / double(length);
    if (fraction > 0.05 && fraction < 0.99)
        return fraction;
    return std::nullopt;
}

QList<EpisodPtr> PlayerSession::seasonEpisods(const QList<EpisodPtr> &episods, const QString &season)
{
    QList<EpisodPtr> out;
    for (const EpisodPtr &e : episods)
        if (e->season == season)
            out.append(e);
    return out;
}
