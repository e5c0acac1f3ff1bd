#pragma once

#include <QString>

#include <atomic>
#include <chrono>

class PortalDatabase;

// Per key, `burst` actions at once and then one more every `refill` (a token bucket kept as the time at
// which it is full again). The buckets live in the database, so that every portal process on it counts
// the same actions; a bucket that is full again is an expired row, dropped now and then by whichever
// process comes by. Thread-safe.
class RateLimiter {
public:
    RateLimiter(PortalDatabase &database, QString bucket, int burst, std::chrono::milliseconds refill)
        : m_database(database), m_bucket(std::move(bucket)), m_burst(burst), m_refill(refill.count())
    {
    }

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

    static qint64 now(); // milliseconds since the epoch, the same clock in every process

private:
    QString rowKey(const QString &key) const;
    void pruneNowAndThen(qint64 now);

    PortalDatabase &m_database;
    const QString m_bucket;
    const int m_burst;
    const qint64 m_refill;
    std::atomic<unsigned> m_actions{0};
};
