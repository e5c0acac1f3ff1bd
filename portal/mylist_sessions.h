#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <mutex>
#include <optional>

// Signed-in visitors of the "mylist" page and the brake on guessing device keys. Thread-safe.
class MylistSessions {
public:
    using Clock = std::chrono::steady_clock;

    struct Session {
        qint64 device = 0;
        QString csrfToken; // must come back with every form
        Clock::time_point expires;
    };

    QString create(qint64 device); // the new session's token
    std::optional<Session> find(const QString &token);
    void remove(const QString &token);

    // A six-digit key is guessable: after a few wrong keys for one MAC address, sign-in waits a while.
    bool signInAllowed(const QString &macAddress);
    void signInFailed(const QString &macAddress);
    void signInSucceeded(const QString &macAddress);

    static bool sameText(const QString &a, const QString &b); // in constant time for equal lengths
    static QString randomToken();

private:
    struct Failures {
        int count = 0;
        Clock::time_point lockedUntil;
    };

    std::mutex m_mutex;
    QHash<QString, Session> m_sessions;
    QHash<QString, Failures> m_failures;
};
