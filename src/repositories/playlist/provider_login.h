#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What the provider's login answer tells: the provider clock's offset and the account's expiry.
struct ProviderLogin {
    // Added to the epoch seconds of a provider wall-clock time read as local time, gives its true epoch
    // seconds.
    qint64 serverTimeOffset = 0;
    QString expDate; // seconds since the epoch as text; "" when the account does not expire

    // Nothing (with `error` set) when the body is not a login answer (an object with the objects
    // "user_info" and "server_info") or one of the members read cannot be.
    static std::optional<ProviderLogin> fromAnswer(const QByteArray &body, QString *error = nullptr);

    // Whether the account may be used at `nowSecs`; an expiry that is not a whole number counts as expired.
    bool isActiveAt(qint64 nowSecs) const;
};
