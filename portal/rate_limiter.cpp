#include "rate_limiter.h"

#include <algorithm>

RateLimiter::Clock::time_point RateLimiter::fullAt(const QString &key, Clock::time_point now) const
{
    const auto it = m_fullAt.constFind(key);
    return it == m_fullAt.cend() ? now : std::max(*it, now);
}

void RateLimiter::store(const QString &key, Clock::time_point fullAt, Clock::time_point now)
{
    m_fullAt.insert(key, fullAt);
    if (m_fullAt.size() < m_pruneAt)
        return;
    for (auto it = m_fullAt.begin(); it != m_fullAt.end();)
        it = *it <= now ? m_fullAt.erase(it) : std::next(it);
    m_pruneAt = std::max<qsizetype>(1024, m_fullAt.size() * 2);
}

bool RateLimiter::take(const QString &key)
{
    std::lock_guard lock(m_mutex);
    const auto now = Clock::now();
    const auto full = fullAt(key, now);
    if (full - now > (m_burst - 1) * m_refill)
        return false;
    store(key, full + m_refill, now);
    return true;
}

bool RateLimiter::allowed(const QString &key)
{
    std::lock_guard lock(m_mutex);
    const auto now = Clock::now();
    return fullAt(key, now) - now <= (m_burst - 1) * m_refill;
}

void RateLimiter::spend(const QString &key)
{
    std::lock_guard lock(m_mutex);
    const auto now = Clock::now();
    store(key, std::min(fullAt(key, now) + m_refill, now + m_burst * m_refill), now);
}

void RateLimiter::forget(const QString &key)
{
    std::lock_guard lock(m_mutex);
    m_fullAt.remove(key);
}

std::chrono::seconds RateLimiter::waitTime(const QString &key)
{
    std::lock_guard lock(m_mutex);
    const auto now = Clock::now();
    const auto wait = fullAt(key, now) - now - (m_burst - 1) * m_refill;
    return wait.count() <= 0 ? std::chrono::seconds(0) : std::chrono::ceil<std::chrono::seconds>(wait);
}
