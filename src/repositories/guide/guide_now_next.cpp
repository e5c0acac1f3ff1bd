/*
 * Answers the programme on air and the one after it for a channel, from a guide database opened on
 * a given path. Setting the path reopens the connection, which is how it moves to a guide renamed
 * into place. While a database is open, a one-minute timer bumps a revision and emits changed(),
 * so views ask again as programmes move on.
 */
#include "guide_now_next.h"

#include <QDateTime>

GuideNowNextSource::GuideNowNextSource(QObject *parent)
    : QObject(parent), m_clock([] { return QDateTime::currentSecsSinceEpoch(); })
{
    m_minute.setInterval(60 * 1000);
    connect(&m_minute, &QTimer::timeout, this, &GuideNowNextSource::bump);
}

void GuideNowNextSource::setDatabasePath(const QString &path)
{
    // The same path is reopened too, since a connection keeps reading the file it opened even
    // after another file is renamed over it.
    m_path = path;
    reload();
}

void GuideNowNextSource::reload()
{
    // The old connection is closed before the new one opens.
    m_database.reset();
    if (!m_path.isEmpty())
        m_database = GuideDatabase::open(m_path);
    if (m_database)
        m_minute.start();
    else
        m_minute.stop();
    bump();
}

void GuideNowNextSource::bump()
{
    ++m_revision;
    emit changed();
}

QVariantMap GuideNowNextSource::nowNext(const QString &channelId) const
{
    if (!m_database)
        return {};
    const qint64 now = m_clock();
    const GuideNowNext found = m_database->nowNext(channelId, now);
    // Nothing on air gives an empty map, even when a next programme exists.
    if (!found.now)
        return {};
    const GuideProgramme &on = *found.now;
    QVariantMap out{{QStringLiteral("title"), on.title},
                    {QStringLiteral("start"), on.start},
                    {QStringLiteral("stop"), on.stop},
                    {QStringLiteral("progress"), double(now - on.start) / double(on.stop - on.start)}};
    if (found.next) {
        out.insert(QStringLiteral("nextTitle"), found.next->title);
        out.insert(QStringLiteral("nextStart"), found.next->start);
    }
    return out;
}

QString GuideNowNextSource::nowTitle(const QString &channelId) const
{
    // An empty string when nothing is on air.
    return nowNext(channelId).value(QStringLiteral("title")).toString();
}
