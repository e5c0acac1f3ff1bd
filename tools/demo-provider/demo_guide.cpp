/*
 * Builds the JSON guide answers for channels 1 to options.channels: 72 hourly entries starting at
 * midnight of the day before serverNow, with titles and descriptions in Base64. GuideSwitches
 * keeps per-channel delay and failure switches in a mutex-guarded hash.
 */
#include "demo_guide.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr int kHours = 72;

// `start` and `serverNow` on the provider's wall clock, `zone` seconds ahead of the true instants.
QJsonObject entry(qint64 streamId, int hour, const QDateTime &start, const QDateTime &serverNow,
                  const DemoOptions &options)
{
    const qint64 zone = options.zoneOffset;
    const QDateTime end = start.addSecs(3600);
    const QString title = options.nameMarkup + QStringLiteral("Programme %1 on channel %2")
                              .arg(start.toString(QStringLiteral("HH:mm")))
                              .arg(streamId);
    const QString pattern = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    // The entry id joins channel and hour, e.g. channel 3, hour 25 gives "3025". The timestamps
    // take `zone` off the wall-clock times to give true epoch seconds, and a recording is only
    // offered once the programme has ended.
    return QJsonObject{
        {"id", QString::number(streamId * 1000 + hour)},
        {"epg_id", QString::number(streamId)},
        {"title", QString::fromLatin1(title.toUtf8().toBase64())},
        {"lang", "en"},
        {"start", start.toString(pattern)},
        {"end", end.toString(pattern)},
        {"description", QString::fromLatin1(QByteArray("A programme of the demo provider.").toBase64())},
        {"channel_id", QStringLiteral("ch%1.demo").arg(streamId)},
        {"start_timestamp", QString::number(start.toSecsSinceEpoch() - zone)},
        {"stop_timestamp", QString::number(end.toSecsSinceEpoch() - zone)},
        {"now_playing", start <= serverNow && serverNow < end ? 1 : 0},
        {"has_archive", end <= serverNow && demo_guide::hasArchive(streamId, hour) ? 1 : 0}};
}

QByteArray listings(const QJsonArray &list)
{
    return QJsonDocument(QJsonObject{{"epg_listings", list}}).toJson(QJsonDocument::Compact);
}

} // namespace

bool demo_guide::hasArchive(qint64 streamId, int hour)
{
    // Every other channel records, and leaves one programme in four out.
    return streamId % 2 == 1 && hour % 4 != 1;
}

QByteArray demo_guide::table(qint64 streamId, const DemoOptions &options, const QDateTime &serverNow)
{
    QJsonArray list;
    if (streamId >= 1 && streamId <= options.channels) {
        QDateTime start(serverNow.date().addDays(-1), QTime(0, 0));
        for (int h = 0; h < kHours; ++h, start = start.addSecs(3600))
            list.append(entry(streamId, h, start, serverNow, options));
    }
    return listings(list);
}

QByteArray demo_guide::shortEpg(qint64 streamId, const DemoOptions &options, const QDateTime &serverNow,
                                int limit)
{
    if (limit <= 0)
        limit = 2;
    QJsonArray list;
    if (streamId >= 1 && streamId <= options.channels) {
        const QDateTime first(serverNow.date().addDays(-1), QTime(0, 0));
        // Whole hours since that midnight: at 14:30 today it is 38, so limit 2 gives hours 38 and
        // 39. Near the end of tomorrow fewer entries remain before the 72-hour cap.
        const int now = int(first.secsTo(serverNow) / 3600);
        for (int h = now; h < std::min(kHours, now + limit); ++h)
            list.append(entry(streamId, h, first.addSecs(qint64(h) * 3600), serverNow, options));
    }
    return listings(list);
}

void GuideSwitches::set(qint64 streamId, Switch s)
{
    std::lock_guard lock(m_mutex);
    // A zero switch is stored as given; of() returns delay 0 and no failure for channels never
    // set.
    m_switches.insert(streamId, s);
}

void GuideSwitches::clear()
{
    std::lock_guard lock(m_mutex);
    m_switches.clear();
}

GuideSwitches::Switch GuideSwitches::of(qint64 streamId) const
{
    std::lock_guard lock(m_mutex);
    return m_switches.value(streamId);
}
