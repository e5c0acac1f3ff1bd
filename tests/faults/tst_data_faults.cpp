// The data folder stops taking writes while the program runs: a small tmpfs that fills up (in a mount
// namespace of this test's own, where the kernel allows one) or a file size limit the kernel enforces
// (RLIMIT_FSIZE). Both fail real writes part way through a frame, as root too.
#include "app/store_notices.h"
#include "repositories/data_encode/data_encode_repository.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_frame.h"
#include "repositories/storage/store_keys.h"
#include "shared/config/app_values.h"

#include "test_folders.h"
#include "wait.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>

namespace {

bool g_privateMounts = false; // set by main() before any thread starts

QMutex g_logMutex;
QStringList g_writerWarnings;
QtMessageHandler g_previousHandler = nullptr;

void collectWriterWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && context.category && QByteArray(context.category) == "mirelo.storage.writer") {
        QMutexLocker lock(&g_logMutex);
        g_writerWarnings.append(message);
    }
    g_previousHandler(type, context, message);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True when every byte of the file is a sound frame: no torn tail, no damage.
bool framesAreSound(const QString &path)
{
    const QByteArray bytes = fileBytes(path);
    const store_frame::ScanReport report = store_frame::scan(bytes, [](const store_frame::Frame &) {});
    return report.damagedBytes == 0 && report.tornBytes == 0 && report.end == bytes.size();
}

QString catalogueOf(int items, int round)
{
    QStringList entries;
    for (int i = 0; i < items; ++i)
        entries.append(
            QStringLiteral("{\"stream_id\":%1,\"name\":\"Movie %1 of round %2\"}").arg(i).arg(round));
    return QLatin1Char('[') + entries.join(QLatin1Char(',')) + QLatin1Char(']');
}

// The services of one start over `dataDir`: the stores, the storage service and the notices about them
// that the window shows as toasts.
struct Start {
    Start(const QString &dataDir, const QString &keyFile)
        : storage(stores, std::make_unique<ValueProtector>(keyFile))
    {
        appValues() = AppValues{};
        stores.init(dataDir);
        ready = bounded::waitFor(storage.initCoreStorage()) && bounded::waitFor(storage.initDataStroage("7"));
        notices = std::make_unique<StoreNotices>(stores);
    }
    void flush()
    {
        storage.coreHive()->flushed().waitForFinished();
        storage.dataHive()->flushed().waitForFinished();
    }

    KeyValueStores stores;
    DataEncodeRepository encoder;
    StorageRepository storage;
    std::unique_ptr<StoreNotices> notices;
    bool ready = false;
};

// Makes every later write past the current file sizes fail, and undoes it.
class WriteFault {
public:
    explicit WriteFault(QString kind, QString dataDir)
        : m_kind(std::move(kind)), m_dataDir(std::move(dataDir))
    {
    }
    ~WriteFault()
    {
        end();
        unmount();
    }

    // Before the stores open: the tmpfs goes over the empty data folder.
    bool prepare(QString *why)
    {
        if (m_kind != QLatin1String("tmpfs"))
            return true;
        if (!g_privateMounts) {
            *why = QStringLiteral("this process may not have a mount namespace of its own");
            return false;
        }
        if (::mount("mirelo-faults", QFile::encodeName(m_dataDir).constData(), "tmpfs", 0,
                    "size=64k,mode=0700") != 0) {
            *why = QStringLiteral("mounting a tmpfs was refused: %1")
                       .arg(QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
        m_mounted = true;
        return true;
    }

    // Leaves room for less than one of the writes that follow.
    void begin(qint64 largestFile)
    {
        if (m_kind == QLatin1String("tmpfs")) {
            QFile filler(m_dataDir + QStringLiteral("/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(1024, 'x');
            while (filler.write(block) == block.size()) {
            }
            filler.close();
            // One page free again: a frame's head fits, no whole catalogue.
            QFile::resize(filler.fileName(), QFileInfo(filler).size() - 4096);
            return;
        }
        ::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead of ending the process
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &m_saved) == 0);
        rlimit limit = m_saved;
        limit.rlim_cur = rlim_t(largestFile + 100);
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &limit) == 0);
        m_limited = true;
    }

    // The user makes room: what the next start finds.
    void end()
    {
        QFile::remove(m_dataDir + QStringLiteral("/filler"));
        if (std::exchange(m_limited, false))
            ::setrlimit(RLIMIT_FSIZE, &m_saved);
    }

    void unmount()
    {
        if (std::exchange(m_mounted, false))
            ::umount2(QFile::encodeName(m_dataDir).constData(), MNT_DETACH);
    }

private:
    QString m_kind;
    QString m_dataDir;
    bool m_mounted = false;
    bool m_limited = false;
    rlimit m_saved{};
};

} // namespace

class TestDataFaults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { g_previousHandler = qInstallMessageHandler(collectWriterWarnings); }

    void failedWritesKeepEveryOlderValue_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("data folder full (64 KiB tmpfs)") << QStringLiteral("tmpfs");
        QTest::newRow("file size limit (RLIMIT_FSIZE)") << QStringLiteral("file-size-limit");
    }

    // Writes fail part way through their frames, many times over, in both stores: the values stay readable
    // in memory, the user is told once, the files keep every value written before (no half frame left in
    // them), and the next start, with room again, reads those values and writes again.
    void failedWritesKeepEveryOlderValue()
    {
        QFETCH(QString, fault);
        TestFolders folders;
        const QString data = folders.path(QStringLiteral("data"));
        const QString keyFile = folders.path(QStringLiteral("key"));
        QVERIFY(QDir().mkpath(data));
        WriteFault writeFault(fault, data);
        QString why;
        if (!writeFault.prepare(&why))
            QSKIP(qPrintable(why));
        const QString coreFile = data + QStringLiteral("/hive-mirelo-box.store");
        const QString playlistFile = data + QStringLiteral("/mirelo-7.store");
        const QString languages =
            QStringLiteral("[{\"code\":\"fr\",\"words\":{\"live_tv\":\"TV en direct\"}}]");
        const QString savedMovies = catalogueOf(40, 0);

        QByteArray coreBefore, playlistBefore;
        {
            Start start(data, keyFile);
            QVERIFY(start.ready);
            start.storage.saveCoreData(store_keys::languageCode, QStringLiteral("fr"));
            start.storage.saveCoreData(store_keys::lockCode, QStringLiteral("4821"));
            start.storage.saveCoreData(store_keys::languages, languages);
            start.storage.saveStringData(store_keys::favoriteMovies, QStringLiteral("1,2,3"));
            start.storage.saveStringData(store_keys::savedMovies, savedMovies);
            start.flush();
            coreBefore = fileBytes(coreFile);
            playlistBefore = fileBytes(playlistFile);

            QSignalSpy toasts(start.notices.get(), &StoreNotices::toast);
            start.notices->start(); // the window is shown
            QCOMPARE(toasts.count(), 0);
            {
                QMutexLocker lock(&g_logMutex);
                g_writerWarnings.clear();
            }

            writeFault.begin(qMax(coreBefore.size(), playlistBefore.size()));
            for (int round = 1; round <= 6; ++round) {
                const QString catalogue = catalogueOf(400, round);
                start.storage.saveStringData(store_keys::savedMovies, catalogue);
                start.storage.saveCoreData(store_keys::languages, catalogue);
                // The program goes on with the values in memory.
                QCOMPARE(start.storage.getStringData(store_keys::savedMovies), catalogue);
                QCOMPARE(start.storage.getCoreData(store_keys::languages), catalogue);
            }
            start.flush();
            // The failure note is queued before the flush completes: all notes are in once it has.
            QCoreApplication::processEvents();
            QCOMPARE(toasts.count(), 1);
            QVERIFY(toasts.at(0).at(0).toString().contains(QLatin1String("cannot be saved")));
            {
                QMutexLocker lock(&g_logMutex);
                // One line per store file, not one per write (twelve writes failed).
                QCOMPARE(g_writerWarnings.size(), 2);
                QVERIFY2(g_writerWarnings.join('\n').contains(QLatin1String("hive-mirelo-box.store")),
                         qPrintable(g_writerWarnings.join('\n')));
            }
            QCOMPARE(fileBytes(coreFile), coreBefore);
            QCOMPARE(fileBytes(playlistFile), playlistBefore);
            QVERIFY(start.stores.writeFailed());
        }
        {
            // A start while the folder is still full reads every value written before the failure.
            Start start(data, keyFile);
            QVERIFY(start.ready);
            QCOMPARE(start.storage.getCoreData(store_keys::lockCode), QStringLiteral("4821"));
            QCOMPARE(start.storage.getStringData(store_keys::savedMovies), savedMovies);
        }
        writeFault.end();

        // The next start, with room again.
        QVERIFY(framesAreSound(coreFile));
        QVERIFY(framesAreSound(playlistFile));
        {
            Start start(data, keyFile);
            QVERIFY(start.ready);
            QCOMPARE(start.stores.recovered().size(), 0);
            QCOMPARE(start.storage.getCoreData(store_keys::languageCode), QStringLiteral("fr"));
            QCOMPARE(start.storage.getCoreData(store_keys::lockCode), QStringLiteral("4821"));
            QCOMPARE(start.storage.getCoreData(store_keys::languages), languages);
            QCOMPARE(start.storage.getStringData(store_keys::favoriteMovies), QStringLiteral("1,2,3"));
            QCOMPARE(start.storage.getStringData(store_keys::savedMovies), savedMovies);
            start.storage.saveStringData(store_keys::favoriteMovies, QStringLiteral("1,2,3,4"));
            start.flush();
            QVERIFY(!start.stores.writeFailed());
        }
        {
            Start start(data, keyFile);
            QCOMPARE(start.storage.getStringData(store_keys::favoriteMovies), QStringLiteral("1,2,3,4"));
        }
        writeFault.unmount();
    }

    void valuesThatFailedReachTheFileOnceThereIsRoom_data() { failedWritesKeepEveryOlderValue_data(); }

    // The user makes room while the program runs: the next write that works also writes the values whose
    // writes failed, so the file catches up with what the program shows.
    void valuesThatFailedReachTheFileOnceThereIsRoom()
    {
        QFETCH(QString, fault);
        TestFolders folders;
        const QString data = folders.path(QStringLiteral("data"));
        const QString keyFile = folders.path(QStringLiteral("key"));
        QVERIFY(QDir().mkpath(data));
        WriteFault writeFault(fault, data);
        QString why;
        if (!writeFault.prepare(&why))
            QSKIP(qPrintable(why));
        const QString catalogue = catalogueOf(400, 1);
        {
            Start start(data, keyFile);
            QVERIFY(start.ready);
            start.storage.saveStringData(store_keys::favoriteMovies, QStringLiteral("1"));
            start.flush();
            writeFault.begin(qMax(QFileInfo(data + QStringLiteral("/hive-mirelo-box.store")).size(),
                                  QFileInfo(data + QStringLiteral("/mirelo-7.store")).size()));
            start.storage.saveStringData(store_keys::savedMovies, catalogue);
            start.storage.saveCoreData(store_keys::languages, catalogue);
            start.flush();
            QVERIFY(waitUntil([&] { return start.stores.writeFailed(); }));
            writeFault.end();
            start.storage.saveStringData(store_keys::favoriteMovies, QStringLiteral("1,2"));
            start.flush();
        }
        QVERIFY(framesAreSound(data + QStringLiteral("/hive-mirelo-box.store")));
        QVERIFY(framesAreSound(data + QStringLiteral("/mirelo-7.store")));
        Start next(data, keyFile);
        QCOMPARE(next.storage.getStringData(store_keys::favoriteMovies), QStringLiteral("1,2"));
        QCOMPARE(next.storage.getStringData(store_keys::savedMovies), catalogue);
        QCOMPARE(next.storage.getCoreData(store_keys::languages), catalogue);
    }

    // The first failure comes before the window exists (the splash is still loading): the log says it at
    // once, the toast follows when the window asks, and only then.
    void failureBeforeTheWindowIsToldWhenItShows()
    {
        TestFolders folders;
        const QString data = folders.path(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(data));
        WriteFault writeFault(QStringLiteral("file-size-limit"), data);
        Start start(data, folders.path(QStringLiteral("key")));
        QVERIFY(start.ready);
        start.storage.saveCoreData(store_keys::languageCode, QStringLiteral("fr"));
        start.flush();
        writeFault.begin(QFileInfo(data + QStringLiteral("/hive-mirelo-box.store")).size());
        start.storage.saveCoreData(store_keys::languages, catalogueOf(100, 1));
        start.flush();
        QVERIFY(waitUntil([&] { return start.stores.writeFailed(); }));
        writeFault.end();

        QSignalSpy toasts(start.notices.get(), &StoreNotices::toast);
        start.notices->start();
        start.notices->start();
        QCOMPARE(toasts.count(), 1);
    }
};

int main(int argc, char **argv)
{
    // Before any thread exists: a mount namespace is taken by the calling thread only, and the stores'
    // threads must see the same mounts. Mounts made in it go with the process.
    g_privateMounts =
        ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    QCoreApplication app(argc, argv);
    TestDataFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_data_faults.moc"
