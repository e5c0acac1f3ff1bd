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
    Q_PROPERTY(double shiftHours READ shiftHours NOTIFY changed)

public:
    static GuideRows *instance();
    static GuideRows *create(QQmlEngine *, QJSEngine *);

    void setSource(GuideNowNextSource *source);
    void setDatabasePath(const QString &path);
    QString databasePath() const { return m_path; }
    // The selected playlist's guide shift in hours, which its recording addresses take off again.
    double shiftHours() const { return m_shiftHours; }
    void setShiftHours(double hours);
    int revision() const { return m_revision; }

    // The user set another guide shift on the guide screen (hours, within ±kMaxShiftHours).
    Q_INVOKABLE void changeShift(double hours);
    static constexpr double kMaxShiftHours = 24;
    // A stored shift as hours: 0 when it does not read as one within the bounds.
    static double shiftOf(const QString &stored);

    // {"title", "progress" (0 to 1)}; empty when nothing is known to be on air. `provider` is the row's
    // provider programme ({"title", "start", "stop"}, seconds), empty when the provider said nothing.
    Q_INVOKABLE QVariantMap now(const QString &channelId, const QVariantMap &provider = {}) const;

signals:
    void changed();
    void shiftChangeRequested(double hours);

private:
    explicit GuideRows(QObject *parent = nullptr) : QObject(parent) {}

    QPointer<GuideNowNextSource> m_source;
    QMetaObject::Connection m_watch;
    int m_revision = 0;
    QString m_path;
    double m_shiftHours = 0;
};
