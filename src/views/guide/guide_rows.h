#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqml.h>

class GuideNowNextSource;

// What a channel row shows of the programme on air: the provider's own answer for the channel when it has
// one, else the saved guide's. One for the whole program, pointed at the keeper's now/next by the app;
// rows bind to `revision`.
class GuideRows : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    // The selected playlist's guide file, for the guide screen; empty for none.
    Q_PROPERTY(QString databasePath READ databasePath NOTIFY changed)

public:
    static GuideRows *instance();
    static GuideRows *create(QQmlEngine *, QJSEngine *);

    void setSource(GuideNowNextSource *source);
    void setDatabasePath(const QString &path);
    QString databasePath() const { return m_path; }
    int revision() const { return m_revision; }

    // {"title", "progress" (0 to 1)}; empty when nothing is known to be on air. `provider` is the row's
    // provider programme ({"title", "start", "stop"}, seconds), empty when the provider said nothing.
    Q_INVOKABLE QVariantMap now(const QString &channelId, const QVariantMap &provider = {}) const;

signals:
    void changed();

private:
    explicit GuideRows(QObject *parent = nullptr) : QObject(parent) {}

    QPointer<GuideNowNextSource> m_source;
    QMetaObject::Connection m_watch;
    int m_revision = 0;
    QString m_path;
};
