#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <mutex>

// Per key, `burst` actions at once and then one more every `refill` (a token bucket kept as the time at
// which it is full again). Keys whose bucket is full are dropped now and then, so the table holds only
// keys that acted lately. Thread-safe.
class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    RateLimiter(int burst, Clock::duration refill) : m_burst(burst), m_refill(refill) {}

    // Takes one action's token; false (and nothing taken) when none is left.
    bool take(const QString &key);
    // Whether an action would be allowed now, without taking anything.
    bool allowed(const QString &key);
    // Takes a token even when none is left, so that going on past the limit keeps the key waiting.
    void spend(const QString &key);
    // Full again.
    void forget(const QString &key);
    // How long until the next action is allowed (zero when it is now).
    std::chrono::seconds waitTime(const QString &key);

private:
    Clock::time_point fullAt(const QString &key, Clock::time_point now) const;
    void store(const QString &key, Clock::time_point fullAt, Clock::time_point now);

    const int m_burst;
    const Clock::duration m_refill;
    std::mutex m_mutex;
    QHash<QString, Clock::time_point> m_fullAt;
    qsizetype m_pruneAt = 1024;
};
