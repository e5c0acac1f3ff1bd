#pragma once

#include "rate_limiter.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

class PortalDatabase;

// Signed-in visitors of the "mylist" page, the sign-in form's tokens and the brake on guessing device keys,
// all kept in the database, so that a visitor may reach any portal process on it. Thread-safe.
class MylistSessions {
public:
    // A six-digit key is guessable. Wrong keys are counted per client address and MAC address together,
    // so that a guesser elsewhere never locks the owner out: a few at once, then one more each refill
    // period. Per client address over all MAC addresses, a larger burst keeps one client from trying a
    // few keys on many devices.
    static constexpr int kPairBurst = 5;
    static constexpr std::chrono::minutes kPairRefill{5};
    static constexpr int kClientBurst = 20;
    static constexpr std::chrono::minutes kClientRefill{1};
    // How long a sign-in form may wait before it is sent.
    static constexpr std::chrono::hours kSignInTokenLifetime{1};

    struct Session {
        qint64 device = 0;
        QString csrfToken;    // must come back with every form
        qint64 expiresAt = 0; // milliseconds since the epoch
    };

    explicit MylistSessions(PortalDatabase &database);

    QString create(qint64 device); // the new session's token
    std::optional<Session> find(const QString &token);
    void remove(const QString &token);

    // `client` is the client key (clientKey), `macAddress` what the visitor typed, known or not.
    bool signInAllowed(const QString &client, const QString &macAddress);
    void signInFailed(const QString &client, const QString &macAddress);
    void signInSucceeded(const QString &client, const QString &macAddress);

    // The sign-in form's token, given both in the form and in a cookie: a form sent from another site
    // lacks the cookie, so nobody can sign a visitor in to a device of theirs. It carries its expiry and
    // a signature (with a secret shared by the processes through the database), so the server keeps nothing
    // for it.
    QString newSignInToken() const;
    bool validSignInToken(const QString &token) const;

    static bool sameText(const QString &a, const QString &b); // in constant time for equal lengths
    static QString randomToken();

private:
    QByteArray signature(const QByteArray &payload) const;
    static QByteArray tokenHash(const QString &token);

    PortalDatabase &m_database;
    RateLimiter m_pairFailures;
    RateLimiter m_clientFailures;
    QByteArray m_secret;
};
