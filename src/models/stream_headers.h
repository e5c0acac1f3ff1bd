#pragma once

#include <QJsonObject>
#include <QString>

#include <memory>

// The request headers a stream must be fetched with: some servers answer only a player they know, or a
// request that says it comes from their own page. Most records have none; copies share one block.
class StreamHeaders {
public:
    StreamHeaders() = default;
    StreamHeaders(QString userAgent, QString referrer, QString origin)
    {
        if (!userAgent.isEmpty() || !referrer.isEmpty() || !origin.isEmpty())
            m_d = std::make_shared<const Data>(Data{std::move(userAgent), std::move(referrer), std::move(origin)});
    }

    const QString &userAgent() const { return m_d ? m_d->userAgent : empty(); }
    const QString &referrer() const { return m_d ? m_d->referrer : empty(); }
    const QString &origin() const { return m_d ? m_d->origin : empty(); }
    bool isEmpty() const { return !m_d; }

    bool operator==(const StreamHeaders &other) const
    {
        return userAgent() == other.userAgent() && referrer() == other.referrer() && origin() == other.origin();
    }

    // Adds the headers that are set to a record's JSON form.
    void addTo(QJsonObject &object) const
    {
        if (!userAgent().isEmpty())
            object.insert(QStringLiteral("userAgent"), userAgent());
        if (!referrer().isEmpty())
            object.insert(QStringLiteral("referrer"), referrer());
        if (!origin().isEmpty())
            object.insert(QStringLiteral("origin"), origin());
    }

private:
    struct Data {
        QString userAgent, referrer, origin;
    };
    static const QString &empty()
    {
        static const QString none;
        return none;
    }
    std::shared_ptr<const Data> m_d;
};
