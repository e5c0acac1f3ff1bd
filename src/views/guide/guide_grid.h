#pragma once

#include "guide_programme_cache.h"
#include "repositories/guide/guide_database.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqml.h>

#include <functional>
#include <memory>

class ChannelListModel;

// One programme of a row as the grid draws it.
struct GuideCell {
    QString title;
    qint64 start = 0;
    qint64 stop = 0;
    QString when; // past, now, future
    bool playable = false;
    bool operator==(const GuideCell &) const = default;
};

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
    // The bounds of the programme under the cursor (equal when the row has nothing there), for the
    // cursor's frame.
    Q_PROPERTY(qint64 currentStart READ currentStart NOTIFY cursorChanged)
    Q_PROPERTY(qint64 currentStop READ currentStop NOTIFY cursorChanged)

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
    qint64 currentStart() const { return m_current.value(QStringLiteral("start")).toLongLong(); }
    qint64 currentStop() const { return m_current.value(QStringLiteral("stop"), currentStart()).toLongLong(); }

    // Seconds since the epoch; the system clock unless a test sets another.
    void setClock(std::function<qint64()> clock);
    Q_INVOKABLE qint64 now() const { return m_clock(); }

    // A row's programmes not held yet are read with those of this many rows either side.
    static constexpr int kRowsReadTogether = 24;
    // The programmes of `row` overlapping [from, to), by start; read through the cache.
    QList<GuideCell> cellsOf(int row, qint64 from, qint64 to);
    // The saved guide was replaced or the time moved on: rows read their programmes again.
    Q_INVOKABLE void reload();

    // Puts the cursor on `row`'s programme at `instant` (the row's nearest one when nothing is on then).
    Q_INVOKABLE void place(int row, qint64 instant);
    // As place(), on the day of `instant`.
    Q_INVOKABLE void placeOnDay(int row, qint64 instant);
    // The start of the recording the catch-up view played last (the content state's selected programme),
    // -1 when there is none.
    Q_INVOKABLE qint64 recordingStart() const;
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
    // What rows show may have changed: they read their programmes again.
    void programmesChanged();

private:
    QString channelIdAt(int row) const;
    QVariantMap cellOf(int row, const GuideProgramme &programme) const;
    std::optional<QString> catchupOf(int row, const GuideProgramme &programme) const;
    void setCursor(int row, const std::optional<GuideProgramme> &programme, qint64 instant);
    void setDay(qint64 instant);
    void bumpRevision();

    QPointer<ChannelListModel> m_channels;
    QString m_path;
    std::unique_ptr<GuideDatabase> m_database;
    GuideProgrammeCache m_cache;
    std::function<qint64()> m_clock;
    int m_revision = 0;
    qint64 m_dayStart = 0;
    int m_row = -1;
    QVariantMap m_current;
};
