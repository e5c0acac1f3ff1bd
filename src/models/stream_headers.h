#pragma once

#include <QJsonObject>
#include <QString>

// The request headers a stream must be fetched with: some servers answer only a player they know, or a
// request that says it comes from their own page.
struct StreamHeaders {
    QString userAgent;
    QString referrer;
    QString origin;

    bool isEmpty() const { return userAgent.isEmpty() && referrer.isEmpty() && origin.isEmpty(); }
    bool operator==(const StreamHeaders &) const = default;

    // Adds the headers that are set to a record's JSON form.
    void addTo(QJsonObject &object) const
    {
        if (!userAgent.isEmpty())
            object.insert(QStringLiteral("userAgent"), userAgent);
        if (!referrer.isEmpty())
            object.insert(QStringLiteral("referrer"), referrer);
        if (!origin.isEmpty())
            object.insert(QStringLiteral("origin"), origin);
    }
};
