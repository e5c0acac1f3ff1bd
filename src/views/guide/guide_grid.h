#pragma once

#include "repositories/guide/guide_database.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqml.h>

#include <functional>
#include <memory>

class ChannelListModel;

// The guide screen's state: the channels of the selected category as rows, one day of half-hour columns,
// and the programme under the cursor. Only the programmes a view asks for (a row and a stretch of time)
// are read, so a large guide costs what is on screen.
class GuideGrid : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("channels/channel_list_model.h")
    Q_PROPERTY(ChannelListModel *channels READ channels WRITE setChannels NOTIFY channelsChanged)
    Q_PROPERTY(QString databasePath READ databasePath WRITE setDatabasePath NOTIFY revisionChanged)
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(qint64 dayStart READ dayStart NOTIFY dayChanged)
    Q_PROPERTY(QString dayTitle READ dayTitle NOTIFY dayChanged)
    Q_PROPERTY(int currentRow READ currentRow NOTIFY cursorChanged)
    Q_PROPERTY(QVariantMap current READ current NOTIFY cursorChanged)

public:
    explicit GuideGrid(QObject *parent = nullptr);

    ChannelListModel *channels() const { return m_channels; }
    void setChannels(ChannelListModel *channels);
    QString databasePath() const { return m_path; }
    void setDatabasePath(const QString &path);
    int revision() const { return m_revision; }
    qint64 dayStart() const { return m_dayStart; }
    QString dayTitle() const;
    int currentRow() const { return m_row; }
    // The programme under the cursor: {"title", "start", "stop", "description", "when" (past, now, future),
    // "playable"}; only "start" when the row has nothing there.
    QVariantMap current() const { return m_current; }

    // Seconds since the epoch; the system clock unless a test sets another.
    void setClock(std::function<qint64()> clock);
    Q_INVOKABLE qint64 now() const { return m_clock(); }

    // The programmes of `row` overlapping [from, to): {"title", "start", "stop", "when", "playable"}.
    Q_INVOKABLE QVariantList cells(int row, qint64 from, qint64 to);

    // Puts the cursor on `row`'s programme at `instant` (the row's nearest one when nothing is on then).
    Q_INVOKABLE void place(int row, qint64 instant);
    // To the programme before or after the cursor's in its row.
    Q_INVOKABLE void moveAlong(int step);
    // To the row above or below, at the time the cursor is at.
    Q_INVOKABLE void moveAcross(int step);
    Q_INVOKABLE void jumpToNow();
    // Another day of the guide; the cursor keeps its row and time of day.
    Q_INVOKABLE void shiftDay(int days);
    // What Enter on the cursor does: {"action": "live" | "catchup" | "details" | "none", "row", "channelId",
    // "url"}.
    Q_INVOKABLE QVariantMap activate() const;
    // Enter on a recorded programme: the programmes of its row around it become the content state's
    // programmes, the chosen one selected, for the catch-up player. Its id, or empty when it has no recording.
    Q_INVOKABLE QString offerRecording();
    // The channel row of the channel `channelId`, -1 when the rows lack it.
    Q_INVOKABLE int rowOf(const QString &channelId) const;

signals:
    void channelsChanged();
    void revisionChanged();
    void dayChanged();
    void cursorChanged();

private:
    QString channelIdAt(int row) const;
    QVariantMap cellOf(int row, const GuideProgramme &programme) const;
    std::optional<QString> catchupOf(int row, const GuideProgramme &programme) const;
    void setCursor(int row, const std::optional<GuideProgramme> &programme, qint64 instant);
    void setDay(qint64 instant);

    QPointer<ChannelListModel> m_channels;
    QString m_path;
    std::unique_ptr<GuideDatabase> m_database;
    std::function<qint64()> m_clock;
    int m_revision = 0;
    qint64 m_dayStart = 0;
    int m_row = -1;
    QVariantMap m_current;
};
