/*
 * Keeps the guide screen's state. Rows are the channels of a ChannelListModel, and programmes come
 * from a GuideDatabase opened at the database path, read through a GuideProgrammeCache. The cursor
 * is a row plus a map describing the programme under it, and the day shown is held as its local
 * midnight in seconds. Cursor moves go through place() or, along a row, straight to setCursor(). A
 * revision counter and programmesChanged tell rows to read again, and the clock is a function so
 * that tests can set the time.
 */
#include "guide_grid.h"

#include "channels/channel_list_model.h"
#include "guide/guide_rows.h"
#include "blocs/content/content_bloc.h"
#include "repositories/guide/guide_recording.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kDay = 24 * 3600;

// Times are half-open: a programme from 10:00 to 11:00 is now at 10:00 and past at 11:00.
QString whenOf(const GuideProgramme &programme, qint64 now)
{
    if (programme.stop <= now)
        return QStringLiteral("past");
    return programme.start <= now ? QStringLiteral("now") : QStringLiteral("future");
}

// Rounds an instant down to the start of its local calendar day, so any second of a day gives that
// day's midnight.
qint64 localMidnight(qint64 instant)
{
    return QDateTime::fromSecsSinceEpoch(instant).date().startOfDay().toSecsSinceEpoch();
}

} // namespace

GuideGrid::GuideGrid(QObject *parent)
    : QObject(parent), m_clock([] { return QDateTime::currentSecsSinceEpoch(); })
{
    m_dayStart = localMidnight(m_clock());
}

void GuideGrid::setClock(std::function<qint64()> clock)
{
    m_clock = std::move(clock);
    // The day follows the new clock, so a test clock far from the system time starts on its own
    // day.
    setDay(m_clock());
}

void GuideGrid::setChannels(ChannelListModel *channels)
{
    if (m_channels == channels)
        return;
    // Every connection from the old model to this object is dropped, so its resets no longer bump
    // the revision.
    if (m_channels)
        disconnect(m_channels, nullptr, this, nullptr);
    m_channels = channels;
    // A reset of the channel list changes which channel each row is, so rows read again.
    if (channels)
        connect(channels, &QAbstractItemModel::modelReset, this, &GuideGrid::bumpRevision);
    emit channelsChanged();
    bumpRevision();
}

void GuideGrid::bumpRevision()
{
    // The cache is kept: it is keyed by channel id, so rows now showing other channels read those
    // channels' stretches.
    ++m_revision;
    emit revisionChanged();
    emit programmesChanged();
}

void GuideGrid::reload()
{
    // Unlike bumpRevision, every stretch is forgotten so rows read the database again, while the
    // revision stays.
    m_cache.clear();
    emit programmesChanged();
}

void GuideGrid::setDatabasePath(const QString &path)
{
    // The same path is skipped when it is empty or already open; the same path whose open gave no
    // database is tried again.
    if (path == m_path && (m_database || path.isEmpty()))
        return;
    m_path = path;
    m_database = path.isEmpty() ? nullptr : GuideDatabase::open(path);
    // The cache holds the database without owning it, so it is pointed at the new one and emptied
    // before anything reads.
    m_cache.reset(m_database.get());
    bumpRevision();
    // The cursor keeps its row and start and is placed again on the new data.
    if (m_row >= 0)
        place(m_row, m_current.value(QStringLiteral("start")).toLongLong());
}

QString GuideGrid::dayTitle() const
{
    const QDate day = QDateTime::fromSecsSinceEpoch(m_dayStart).date();
    // Abbreviated weekday, day number and abbreviated month, in the current locale's language.
    return QLocale().toString(day, QStringLiteral("ddd d MMM"));
}

QString GuideGrid::channelIdAt(int row) const
{
    if (!m_channels)
        return {};
    const ChannelRef channel = m_channels->recordAt(row);
    // Empty when there is no model or no record at that row.
    return channel ? channel->id() : QString();
}

int GuideGrid::rowOf(const QString &channelId) const
{
    if (!m_channels)
        return -1;
    // A linear scan; the first row with that id wins.
    for (int row = 0; row < m_channels->rowCount(); ++row) {
        if (m_channels->recordAt(row)->id() == channelId)
            return row;
    }
    return -1;
}

std::optional<QString> GuideGrid::catchupOf(int row, const GuideProgramme &programme) const
{
    const ChannelRef channel = m_channels ? m_channels->recordAt(row) : nullptr;
    ContentBloc *bloc = m_channels ? m_channels->contentBloc() : nullptr;
    if (!channel || !bloc)
        return std::nullopt;
    // The account the channels were loaded with builds the provider's recording addresses.
    return guide_recording::address(bloc->state().account, *channel, programme.start, programme.stop, m_clock(),
                                    GuideRows::instance()->shiftHours());
}

QVariantMap GuideGrid::cellOf(int row, const GuideProgramme &programme) const
{
    // Playable only when the programme is over and an address can be built, so now and future
    // cells are never playable.
    const QString when = whenOf(programme, m_clock());
    return {{QStringLiteral("title"), programme.title},
            {QStringLiteral("start"), programme.start},
            {QStringLiteral("stop"), programme.stop},
            {QStringLiteral("description"), programme.description},
            {QStringLiteral("when"), when},
            {QStringLiteral("playable"), when == QLatin1String("past") && catchupOf(row, programme).has_value()}};
}

QList<GuideCell> GuideGrid::cellsOf(int row, qint64 from, qint64 to)
{
    QList<GuideCell> out;
    const QString id = channelIdAt(row);
    // An empty id reads nothing here, and the cache returns no programmes for it.
    if (!id.isEmpty() && !m_cache.holds(id, from, to)) {
        // The rows around this one will ask for the same hours in this frame or the next few (another day,
        // scrolling down): one query reads them all.
        QStringList ids;
        const int rows = m_channels ? m_channels->rowCount() : 0;
        // For row 30 of 100 the ids of rows 6 to 54 are read; near the top, row 3 reads rows 0 to
        // 27. fill() skips those already held.
        for (int near = std::max(0, row - kRowsReadTogether); near < std::min(rows, row + kRowsReadTogether + 1); ++near)
            ids.append(channelIdAt(near));
        m_cache.fill(ids, from, to);
    }
    // One reading of the clock for the whole row, so its cells agree on past, now and future.
    const qint64 now = m_clock();
    for (const GuideProgramme &programme : m_cache.programmes(id, from, to)) {
        GuideCell cell{programme.title, programme.start, programme.stop, whenOf(programme, now)};
        cell.playable = cell.when == QLatin1String("past") && catchupOf(row, programme).has_value();
        out.append(std::move(cell));
    }
    return out;
}

void GuideGrid::setCursor(int row, const std::optional<GuideProgramme> &programme, qint64 instant)
{
    m_row = row;
    // With no programme the map holds only the instant as start and no "when", so activate()
    // returns none.
    m_current = programme ? cellOf(row, *programme) : QVariantMap{{QStringLiteral("start"), instant}};
    emit cursorChanged();
}

void GuideGrid::place(int row, qint64 instant)
{
    const int rows = m_channels ? m_channels->rowCount() : 0;
    if (rows == 0)
        return;
    // Out-of-range rows are pulled in: -1 becomes 0, and 120 with 100 rows becomes 99.
    row = std::clamp(row, 0, rows - 1);
    const QString id = channelIdAt(row);
    std::optional<GuideProgramme> found;
    if (m_database) {
        const QList<GuideProgramme> near = m_database->programmes(id, instant - 6 * 3600, instant + 6 * 3600);
        for (const GuideProgramme &programme : near) {
            // A programme running at the instant wins at once; otherwise the one whose nearer edge
            // is closest is kept, the first found on ties. At 12:00 with 09:00–10:00 and
            // 13:00–14:00 the distances are two hours and one, so 13:00 is chosen.
            if (programme.start <= instant && instant < programme.stop) {
                found = programme;
                break;
            }
            const auto distance = [instant](const GuideProgramme &p) {
                return std::min(std::abs(p.start - instant), std::abs(p.stop - instant));
            };
            if (!found || distance(programme) < distance(*found))
                found = programme;
        }
    }
    // The cursor's start is the programme's start, not the instant, so later moves work from its
    // bounds.
    setCursor(row, found, found ? found->start : instant);
}

void GuideGrid::placeOnDay(int row, qint64 instant)
{
    setDay(instant);
    place(row, instant);
}

qint64 GuideGrid::recordingStart() const
{
    ContentBloc *bloc = m_channels ? m_channels->contentBloc() : nullptr;
    if (!bloc)
        return -1;
    const ContentState &state = bloc->state();
    // -1 without a bloc, without programmes, or when the selected index is outside the list.
    if (!state.programs || state.selectedProgramIndex < 0 || state.selectedProgramIndex >= state.programs->size())
        return -1;
    bool ok = false;
    // Start times are held as text; one that is not a whole number also gives -1.
    const qint64 start = state.programs->at(state.selectedProgramIndex)->startTime.toLongLong(&ok);
    return ok ? start : -1;
}

void GuideGrid::moveAlong(int step)
{
    if (m_row < 0 || !m_database)
        return;
    const QString id = channelIdAt(m_row);
    const qint64 start = m_current.value(QStringLiteral("start")).toLongLong();
    // With nothing under the cursor, stop falls back to start, so the search runs from the bare
    // instant.
    const qint64 stop = m_current.value(QStringLiteral("stop"), start).toLongLong();
    // The neighbour is looked for a week either way: rows hold a guide's whole window at most.
    const QList<GuideProgramme> list = step > 0 ? m_database->programmes(id, stop, stop + 7 * kDay)
                                                : m_database->programmes(id, start - 7 * kDay, start);
    std::optional<GuideProgramme> next;
    for (const GuideProgramme &programme : list) {
        // Forward takes the first programme starting at or after the cursor's end; backward
        // overwrites with each that ends by its start, ending on the last. These are the
        // neighbours when the list is in start order.
        if (step > 0 && programme.start >= stop) {
            next = programme;
            break;
        }
        if (step < 0 && programme.stop <= start)
            next = programme;
    }
    if (!next)
        return;
    setCursor(m_row, next, next->start);
    // The day follows only when the new programme lies wholly outside the day shown; one crossing
    // midnight keeps it.
    if (next->start >= m_dayStart + kDay || next->stop <= m_dayStart)
        setDay(next->start);
}

void GuideGrid::moveAcross(int step)
{
    const qint64 start = m_current.value(QStringLiteral("start")).toLongLong();
    const qint64 stop = m_current.value(QStringLiteral("stop"), start).toLongLong();
    // The middle of what is under the cursor, within the day shown.
    const qint64 instant = std::clamp((start + stop) / 2, m_dayStart, m_dayStart + kDay - 1);
    // Without a cursor the step is ignored: it goes to the first row at the clock's time.
    place(m_row < 0 ? 0 : m_row + step, m_row < 0 ? m_clock() : instant);
}

void GuideGrid::jumpToNow()
{
    // place() never changes the day itself, so the day is moved to today first.
    setDay(m_clock());
    place(m_row < 0 ? 0 : m_row, m_clock());
}

void GuideGrid::shiftDay(int days)
{
    const qint64 start = m_current.value(QStringLiteral("start"), m_clock()).toLongLong();
    // The cursor's offset into its day is kept: a cursor at 21:30 lands at 21:30 on the new day.
    const qint64 timeOfDay = std::clamp(start - m_dayStart, qint64(0), kDay - 1);
    // Aiming at midday of the target day lands inside it even when a day has 23 or 25 hours;
    // setDay then rounds back to midnight.
    setDay(m_dayStart + days * kDay + kDay / 2);
    if (m_row >= 0)
        place(m_row, m_dayStart + timeOfDay);
}

void GuideGrid::setDay(qint64 instant)
{
    // Any instant of a day gives the same midnight, and nothing is emitted when the day stays.
    const qint64 day = localMidnight(instant);
    if (day == m_dayStart)
        return;
    m_dayStart = day;
    emit dayChanged();
}

QVariantMap GuideGrid::activate() const
{
    const QString when = m_current.value(QStringLiteral("when")).toString();
    if (m_row < 0 || when.isEmpty())
        return {{QStringLiteral("action"), QStringLiteral("none")}};
    QVariantMap out{{QStringLiteral("row"), m_row}, {QStringLiteral("channelId"), channelIdAt(m_row)}};
    if (when == QLatin1String("now")) {
        out.insert(QStringLiteral("action"), QStringLiteral("live"));
    } else if (when == QLatin1String("past")) {
        // Only start and stop are filled in, as catchupOf() reads no other field.
        GuideProgramme programme;
        programme.start = m_current.value(QStringLiteral("start")).toLongLong();
        programme.stop = m_current.value(QStringLiteral("stop")).toLongLong();
        const std::optional<QString> address = catchupOf(m_row, programme);
        out.insert(QStringLiteral("action"), address ? QStringLiteral("catchup") : QStringLiteral("none"));
        if (address)
            out.insert(QStringLiteral("url"), *address);
    } else {
        out.insert(QStringLiteral("action"), QStringLiteral("details"));
    }
    return out;
}

QString GuideGrid::offerRecording()
{
    const ChannelRef channel = m_channels ? m_channels->recordAt(m_row) : nullptr;
    ContentBloc *bloc = m_channels ? m_channels->contentBloc() : nullptr;
    const qint64 start = m_current.value(QStringLiteral("start")).toLongLong();
    // Needs the cursor on a programme (its map has a stop), its channel, the bloc and the
    // database.
    if (!channel || !bloc || !m_database || !m_current.contains(QStringLiteral("stop")))
        return {};
    // The programmes a day either side, so that the player's previous and next step along the row.
    QList<ProgramPtr> programs;
    int chosen = -1;
    for (const GuideProgramme &programme :
         m_database->programmes(channel->id(), start - kDay, start + kDay)) {
        // The cursor's programme is found by its start; when none of the two days' programmes has
        // it, nothing is offered.
        if (programme.start == start)
            chosen = int(programs.size());
        programs.append(guide_recording::programOf(programme, catchupOf(m_row, programme).has_value()));
    }
    if (chosen < 0 || !programs[chosen]->hasArchive)
        return {};
    // The id is copied out before the list is moved into the bloc.
    const QString id = programs[chosen]->id;
    [[maybe_unused]] auto update = bloc->updatePrograms(std::move(programs));
    // The selection indexes the list just given to updatePrograms, so these two calls run in this
    // order.
    [[maybe_unused]] auto select = bloc->selectProgram(chosen);
    return id;
}
