#pragma once

#include "guide_import_job.h"
#include "guide_now_next.h"
#include "models/channel_model.h"

#include <QFutureWatcher>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

// The selected playlist as its guide needs it.
struct GuidePlaylist {
    QString name;        // names the guide file
    QStringList sources; // guide addresses, read in order into one guide
    QList<ChannelRef> channels;
    double shiftHours = 0; // for guides whose zone is wrong
};

// Keeps the selected playlist's saved guide: shows it at once, refreshes it on a worker when it is a day
// old, and removes it with its playlist. A refresh never holds up a playlist switch; one that fails keeps
// the saved guide and is told once.
class GuideKeeper : public QObject {
    Q_OBJECT
    Q_PROPERTY(GuideNowNextSource *nowNext READ nowNext CONSTANT)
    Q_PROPERTY(bool importing READ importing NOTIFY importingChanged)
    Q_PROPERTY(QString databasePath READ databasePath NOTIFY guideChanged)

public:
    explicit GuideKeeper(QString cacheFolder, QObject *parent = nullptr);
    ~GuideKeeper() override;

    void select(GuidePlaylist playlist);
    // The selected playlist's guide shift changed: its guide is read again with it (at once, or after the
    // import under way).
    void setShift(double hours);
    // The guide of a playlist that was deleted.
    void removePlaylist(const QString &name);
    // Every saved guide ("Clear Cache"); the selected playlist's comes back with its next refresh.
    void clearAll();

    GuideNowNextSource *nowNext() { return &m_nowNext; }
    bool importing() const { return m_watcher.isRunning(); }
    QString databasePath() const;
    const GuidePlaylist &playlist() const { return m_playlist; }

    // How old a saved guide may get before it is fetched again (seconds); a day unless a test sets another.
    void setMaxAge(qint64 seconds) { m_maxAge = seconds; }
    void setClock(std::function<qint64()> clock);

signals:
    void importingChanged();
    // The saved guide was replaced or removed.
    void guideChanged();
    void refreshFailed(const QString &message);

private:
    bool isDue(const QString &path) const;
    bool importedWithOtherShift(const QString &path) const;
    void startImport();
    void onImportDone();

    QString m_cacheFolder;
    GuidePlaylist m_playlist;
    GuideNowNextSource m_nowNext;
    QThreadPool m_importPool; // imports only, one at a time, on a thread of lower priority
    QFutureWatcher<GuideImportOutcome> m_watcher;
    QString m_importing;      // the playlist the running import writes for
    double m_importShift = 0; // the shift it reads the guide with
    bool m_importStale = false; // its playlist's guide was removed meanwhile: drop what it wrote
    std::shared_ptr<std::atomic_bool> m_cancel; // stops the running import at its next programme
    bool m_pending = false;   // the selected playlist waits for the running import to end
    bool m_forced = false;    // its guide is read again whatever its age (its shift changed)
    QSet<QString> m_failureTold;
    qint64 m_maxAge = 24 * 3600;
    std::function<qint64()> m_clock;
};
