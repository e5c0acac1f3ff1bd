/*
 * Provides one shared object that tells QML rows what is on air for a channel and holds the guide
 * file path and time shift. Every change to the source, path or shift bumps `m_revision` and emits
 * `changed`, so bindings that read `revision` evaluate `now` again. `now` prefers the provider's
 * current programme and falls back to the source's saved now/next.
 */
#include "guide_rows.h"

#include "repositories/guide/guide_now_next.h"

#include <QDateTime>

#include <cmath>
#include <QJSEngine>
#include <QQmlEngine>

GuideRows *GuideRows::instance()
{
    static GuideRows *rows = new GuideRows;
    return rows;
}

GuideRows *GuideRows::create(QQmlEngine *, QJSEngine *)
{
    GuideRows *rows = instance();
    // C++ ownership stops the QML engine from deleting the shared object.
    QJSEngine::setObjectOwnership(rows, QJSEngine::CppOwnership);
    return rows;
}

void GuideRows::setSource(GuideNowNextSource *source)
{
    disconnect(m_watch);
    m_source = source;
    if (source) {
        m_watch = connect(source, &GuideNowNextSource::changed, this, [this] {
            ++m_revision;
            emit changed();
        });
    }
    ++m_revision;
    emit changed();
}

QVariantMap GuideRows::now(const QString &channelId, const QVariantMap &provider) const
{
    const qint64 start = provider.value(QStringLiteral("start")).toLongLong();
    const qint64 stop = provider.value(QStringLiteral("stop")).toLongLong();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The condition start <= now < stop also makes stop > start, so the division is positive. For
    // example, start 1000, stop 4600 and now 2800 give progress 0.5.
    if (!provider.value(QStringLiteral("title")).toString().isEmpty() && start <= now && now < stop) {
        return {{QStringLiteral("title"), provider.value(QStringLiteral("title"))},
                {QStringLiteral("progress"), double(now - start) / double(stop - start)}};
    }
    if (!m_source)
        return {};
    const QVariantMap saved = m_source->nowNext(channelId);
    if (saved.isEmpty())
        return {};
    return {{QStringLiteral("title"), saved.value(QStringLiteral("title"))},
            {QStringLiteral("progress"), saved.value(QStringLiteral("progress"))}};
}

void GuideRows::setDatabasePath(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    ++m_revision;
    emit changed();
}

void GuideRows::setShiftHours(double hours)
{
    if (hours == m_shiftHours)
        return;
    m_shiftHours = hours;
    ++m_revision;
    emit changed();
}

void GuideRows::changeShift(double hours)
{
    // NaN, infinite and unchanged values are ignored, as are values beyond ±24 hours. The shift is
    // applied here before the request is emitted.
    if (!std::isfinite(hours) || std::abs(hours) > kMaxShiftHours || hours == m_shiftHours)
        return;
    setShiftHours(hours);
    emit shiftChangeRequested(hours);
}

double GuideRows::shiftOf(const QString &stored)
{
    bool ok = false;
    const double hours = stored.trimmed().toDouble(&ok);
    // For example, " 2.5 " reads as 2.5, while "abc" or "30" gives 0.
    return ok && std::isfinite(hours) && std::abs(hours) <= kMaxShiftHours ? hours : 0.0;
}
