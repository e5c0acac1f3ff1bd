#include "guide_keeper.h"

#include "guide_channels.h"
#include "guide_database.h"
#include "guide_import_job.h"

#include <QDateTime>
#include <QDir>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcGuideKeeper, "mirelo.guide.keeper")

GuideKeeper::GuideKeeper(QString cacheFolder, QObject *parent)
    : QObject(parent), m_cacheFolder(std::move(cacheFolder)),
      m_clock([] { return QDateTime::currentSecsSinceEpoch(); })
{
    connect(&m_watcher, &QFutureWatcher<GuideImportOutcome>::finished, this, &GuideKeeper::onImportDone);
    m_importPool.setMaxThreadCount(1);
}

GuideKeeper::~GuideKeeper()
{
    // The worker writes into a file the keeper names; it ends before the keeper does, and soon.
    if (m_cancel)
        *m_cancel = true;
    m_watcher.waitForFinished();
}

void GuideKeeper::setClock(std::function<qint64()> clock)
{
    m_clock = clock;
    m_nowNext.setClock(std::move(clock));
}

QString GuideKeeper::databasePath() const
{
    return m_playlist.name.isEmpty() ? QString() : GuideDatabase::fileFor(m_cacheFolder, m_playlist.name);
}

void GuideKeeper::select(GuidePlaylist playlist)
{
    m_playlist = std::move(playlist);
    const QString path = databasePath();
    // A guide saved with another shift than the playlist's now has its times off: read it again.
    m_forced = importedWithOtherShift(path);
    m_nowNext.setDatabasePath(QFileInfo::exists(path) ? path : QString());
    emit guideChanged();
    if (m_playlist.name.isEmpty() || m_playlist.sources.isEmpty() || m_playlist.channels.isEmpty())
        return;
    if (m_watcher.isRunning()) {
        m_pending = true;
        return;
    }
    if (m_forced || isDue(path))
        startImport();
}

bool GuideKeeper::importedWithOtherShift(const QString &path) const
{
    if (!QFileInfo::exists(path))
        return false;
    const auto database = GuideDatabase::open(path);
    return database && database->shiftHours() != m_playlist.shiftHours;
}

bool GuideKeeper::isDue(const QString &path) const
{
    if (!QFileInfo::exists(path))
        return true;
    const auto database = GuideDatabase::open(path);
    if (!database)
        return true;
    const qint64 now = m_clock();
    for (const QString &source : m_playlist.sources) {
        // A check "in the future" means the clock was set back: the guide's age is unknown.
        if (std::abs(now - database->checkedAt(source)) >= m_maxAge)
            return true;
    }
    return false;
}

void GuideKeeper::setShift(double hours)
{
    if (!std::isfinite(hours) || hours == m_playlist.shiftHours)
        return;
    m_playlist.shiftHours = hours;
    if (m_playlist.name.isEmpty() || m_playlist.sources.isEmpty() || m_playlist.channels.isEmpty())
        return;
    m_forced = true;
    if (m_watcher.isRunning())
        m_pending = true;
    else
        startImport();
}

void GuideKeeper::startImport()
{
    GuideImportRequest request;
    // Unchanged files would keep the times of the old shift.
    request.ignoreValidators = m_forced;
    m_forced = false;
    request.databasePath = databasePath();
    request.sources = m_playlist.sources;
    request.channels = guideChannelsOf(m_playlist.channels, m_playlist.shiftHours);
    request.shiftHours = m_playlist.shiftHours;
    request.leaveForCaller = true;
    const qint64 now = m_clock();
    request.window = {now - qint64(guidePastDays(m_playlist.channels)) * 86400, now + 7 * 86400};
    m_cancel = std::make_shared<std::atomic_bool>(false);
    request.observer = [cancel = m_cancel](const GuideProgramme &) { return !*cancel; };
    m_importing = m_playlist.name;
    m_importShift = m_playlist.shiftHours;
    m_importStale = false;
    m_pending = false;
    m_watcher.setFuture(QtConcurrent::run(&m_importPool, [request] {
        // Background work: when the cores are busy, the thread that draws the window goes first. The keeper's
        // own pool runs nothing else, so the thread keeps this niceness (it could not take it back unprivileged).
        ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 10);
        return runGuideImport(request);
    }));
    emit importingChanged();
}

void GuideKeeper::onImportDone()
{
    const GuideImportOutcome outcome = m_watcher.result();
    const QString name = m_importing;
    m_importing.clear();
    const QString path = GuideDatabase::fileFor(m_cacheFolder, name);
    const bool onScreen = name == m_playlist.name;
    if (m_importStale) {
        GuideDatabase::remove(path);
    } else if (outcome.status == GuideImportOutcome::Status::Failed) {
        qCWarning(lcGuideKeeper).noquote() << "guide refresh failed:" << outcome.error;
        if (onScreen && !m_failureTold.contains(name)) {
            m_failureTold.insert(name);
            emit refreshFailed(outcome.error);
        }
    } else if (outcome.replacementReady) {
        // The rows' connection lets go of the old guide for the rename and reads the new one right after;
        // the rows are told once, since each telling re-reads every visible row.
        if (onScreen)
            m_nowNext.release();
        // Held open through the rename and closed on the import's thread once every reader has moved to the
        // new guide: freeing the blocks of a large file takes the file system a while.
        const int oldGuide = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        QString error;
        if (!GuideDatabase::putInPlace(path, &error)) {
            qCWarning(lcGuideKeeper).noquote() << error;
            GuideDatabase::discardReplacement(path);
        } else {
            qCInfo(lcGuideKeeper) << "guide refreshed:" << outcome.channelsMatched << "channels,"
                                  << outcome.programmesKept << "programmes";
        }
        if (onScreen) {
            m_nowNext.setDatabasePath(path);
            emit guideChanged();
        }
        if (oldGuide >= 0)
            m_importPool.start([oldGuide] { ::close(oldGuide); });
    }
    emit importingChanged();
    // Another playlist was selected while this one's guide was read.
    if ((m_pending || name != m_playlist.name) && !m_playlist.sources.isEmpty() &&
        !m_playlist.channels.isEmpty() && (m_forced || isDue(databasePath())))
        startImport();
    m_pending = false;
}

void GuideKeeper::removePlaylist(const QString &name)
{
    if (m_watcher.isRunning() && m_importing == name) {
        m_importStale = true;
        *m_cancel = true;
    }
    if (name == m_playlist.name)
        m_nowNext.setDatabasePath({});
    GuideDatabase::remove(GuideDatabase::fileFor(m_cacheFolder, name));
    m_failureTold.remove(name);
    if (name == m_playlist.name)
        emit guideChanged();
}

void GuideKeeper::clearAll()
{
    if (m_watcher.isRunning()) {
        m_importStale = true;
        *m_cancel = true;
    }
    m_nowNext.setDatabasePath({});
    const QDir folder(m_cacheFolder + QStringLiteral("/guide"));
    // A replacement left behind by an import that was stopped goes too, with or without its guide.
    for (QString file : folder.entryList({QStringLiteral("*.sqlite"), QStringLiteral("*.sqlite-import")}, QDir::Files))
        GuideDatabase::remove(folder.filePath(file.remove(QRegularExpression(QStringLiteral("-import$")))));
    m_failureTold.clear();
    emit guideChanged();
}
