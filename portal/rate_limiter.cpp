/*
 * Maps each limiter's token bucket onto one database row per key, named by the bucket and the key
 * joined with a bar. Every 512th take or spend of a limiter also prunes expired rows.
 */
#include "rate_limiter.h"

#include "portal_database.h"

#include <QDateTime>

namespace {

// Expired rows are dropped after this many actions of one limiter.
constexpr unsigned kPruneEvery = 512;

} // namespace

qint64 RateLimiter::now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QString RateLimiter::rowKey(const QString &key) const
{
    return m_bucket + QLatin1Char('|') + key;
}

void RateLimiter::pruneNowAndThen(qint64 now)
{
    if (++m_actions % kPruneEvery == 0)
        m_database.pruneExpired(now);
}

bool RateLimiter::take(const QString &key)
{
    const qint64 at = now();
    pruneNowAndThen(at);
    // With burst 5 and refill 1000 ms the window is 4000: five takes at one instant push full_at
    // to now + 5000, and the sixth (5000 > 4000) is refused.
    return m_database.limitTake(rowKey(key), at, m_refill, (m_burst - 1) * m_refill);
}

bool RateLimiter::allowed(const QString &key)
{
    // A missing row reads as 0, which is always allowed.
    return m_database.limitFullAt(rowKey(key)) - now() <= (m_burst - 1) * m_refill;
}

void RateLimiter::spend(const QString &key)
{
    const qint64 at = now();
    pruneNowAndThen(at);
    // The cap keeps the wait after spending to at most one refill.
    m_database.limitSpend(rowKey(key), at, m_refill, m_burst * m_refill);
}

void RateLimiter::forget(const QString &key)
{
    m_database.limitForget(rowKey(key));
}

std::chrono::seconds RateLimiter::waitTime(const QString &key)
{
    const qint64 wait = m_database.limitFullAt(rowKey(key)) - now() - (m_burst - 1) * m_refill;
    // Rounded up to whole seconds: a 1001 ms wait answers 2 s.
    return std::chrono::seconds(wait <= 0 ? 0 : (wait + 999) / 1000);
}
