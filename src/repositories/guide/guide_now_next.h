#pragma once

#include "guide_database.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <memory>

// What the channel rows and the player's info panel show of the saved guide: the programme on air, how far
// it has run, and the one after it. Rows bind to `revision`, which moves when the guide is replaced and
// once a minute (the progress line creeps and programmes change).
class GuideNowNextSource : public QObject {
    Q_OBJECT
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    explicit GuideNowNextSource(QObject *parent = nullptr);

    // The playlist's guide file; empty for none. Read on this thread (a query takes microseconds).
    void setDatabasePath(const QString &path);
    // After an import replaced the guide.
    void reload();
    // Closes the guide file without telling the rows, so that it can be replaced; reload() reads the new one.
    void release() { m_database.reset(); }
    // Seconds since the epoch; the system clock unless a test sets another.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    int revision() const { return m_revision; }

    // {"title", "start", "stop", "progress" (0 to 1), "nextTitle", "nextStart"}; empty when the guide has
    // nothing on air for the channel.
    Q_INVOKABLE QVariantMap nowNext(const QString &channelId) const;
    Q_INVOKABLE QString nowTitle(const QString &channelId) const;

signals:
    void changed();

private:
    void bump();

    QString m_path;
    std::unique_ptr<GuideDatabase> m_database;
    std::function<qint64()> m_clock;
    QTimer m_minute;
    int m_revision = 0;
};
