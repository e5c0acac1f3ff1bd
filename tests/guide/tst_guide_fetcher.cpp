/*
 * Tests fetching a guide from a ScriptedHttpServer. It covers conditional requests that use ETag
 * and Last-Modified, refusing local paths when allowLocalFiles is false, and failed fetches that
 * must keep the saved guide and keep the address's password out of errors and files. guide()
 * builds two programmes around the current time, so titleNow(), which asks nowNext at the current
 * time, sees guide()'s first title.
 */
#include "guide_fixture.h"
#include "repositories/guide/guide_database.h"
#include "repositories/guide/guide_import_job.h"
#include "scripted_http_server.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace guide_fixture;

class TestGuideFetcher : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    static QByteArray guide(const char *title)
    {
        // The first programme runs from 10 minutes before now to 10 after, so it is still on air
        // when titleNow runs soon afterwards.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const auto at = [](qint64 t) {
            return QDateTime::fromSecsSinceEpoch(t, Qt::UTC)
                .toString(QStringLiteral("yyyyMMddHHmmss +0000"))
                .toLatin1();
        };
        return tv(programme("a.tv", at(now - 600).constData(), at(now + 600).constData(), title) +
                  programme("a.tv", at(now + 600).constData(), at(now + 1800).constData(), "Later"));
    }
    GuideImportRequest request(const QString &database, const QString &source)
    {
        GuideImportRequest r;
        r.databasePath = database;
        r.sources = {source};
        r.allowLocalFiles = true;
        r.channels = {{QStringLiteral("1"), QStringLiteral("a.tv"), QStringLiteral("A"), 0}};
        // The window is built from the current time as well, so guide()'s programmes fall inside
        // it.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        r.window = {now - 86400, now + 7 * 86400};
        r.limits.deadline = std::chrono::seconds(20);
        r.limits.idle = std::chrono::seconds(10);
        return r;
    }
    static QString titleNow(const QString &path)
    {
        const auto db = GuideDatabase::open(path);
        const GuideNowNext nn = db->nowNext(QStringLiteral("1"), QDateTime::currentSecsSinceEpoch());
        return nn.now ? nn.now->title : QString();
    }

private slots:
    // The server's validators come back on the next fetch; an unchanged guide is not read again, and a
    // changed one replaces the saved guide.
    void conditionalFetch()
    {
        QByteArray body = gzip(guide("First"));
        QByteArray etag = "\"v1\"";
        // The handler needs the server's heads(), but the server does not exist yet when the
        // lambda is made. The pointer is set right after construction, before any request.
        ScriptedHttpServer *self = nullptr;
        ScriptedHttpServer server([&](const QByteArray &, const QByteArray &) {
            // The headers of the request being answered, in lower case so header names match
            // whatever their case.
            const QByteArray head = self->heads().last().toLower();
            // body and etag are captured by reference, so changing them later changes what the
            // next request gets.
            if (head.contains("if-none-match: " + etag.toLower()))
                return ScriptedHttpServer::Answer{.status = 304, .contentType = {}, .body = {}};
            return ScriptedHttpServer::Answer{
                .status = 200,
                .contentType = "application/octet-stream",
                .body = body,
                .headers = {"ETag: " + etag, "Last-Modified: Thu, 07 Mar 2024 10:00:00 GMT"}};
        });
        self = &server;
        // Credentials ride in the address as the provider API wants them; they must not reach the file.
        const QString source = server.origin() + QStringLiteral("/xmltv.php?username=u&password=secret-pass");
        const QString path = m_dir.filePath(QStringLiteral("conditional.sqlite"));

        GuideImportOutcome outcome = runGuideImport(request(path, source));
        QVERIFY2(outcome.status == GuideImportOutcome::Status::Imported, qPrintable(outcome.error));
        QCOMPARE(titleNow(path), QStringLiteral("First"));
        // The first request has no validators to send.
        QVERIFY(!server.heads().first().toLower().contains("if-none-match"));

        outcome = runGuideImport(request(path, source));
        QCOMPARE(outcome.status, GuideImportOutcome::Status::Unchanged);
        // The second request sends back the ETag as If-None-Match and the Last-Modified value as
        // If-Modified-Since.
        QVERIFY(server.heads().last().contains("\"v1\""));
        QVERIFY(server.heads().last().toLower().contains("if-modified-since: thu, 07 mar 2024 10:00:00 gmt"));
        QCOMPARE(titleNow(path), QStringLiteral("First"));

        // The new body is not gzipped, so a plain response replaces a compressed one.
        body = guide("Second");
        etag = "\"v2\"";
        outcome = runGuideImport(request(path, source));
        QVERIFY2(outcome.status == GuideImportOutcome::Status::Imported, qPrintable(outcome.error));
        QCOMPARE(titleNow(path), QStringLiteral("Second"));
        // One request for each of the three imports.
        QCOMPARE(server.requests(), 3);

        // Checks both the database file and its -wal file for the password. A file that cannot be
        // opened is skipped.
        for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
            QFile file(path + suffix);
            if (file.open(QIODevice::ReadOnly))
                QVERIFY(!file.readAll().contains("secret-pass"));
        }
    }

    // A playlist's guide address is its author's choice: a path on this machine is not read.
    void playlistMayNotNameLocalFiles()
    {
        QFile file(m_dir.filePath(QStringLiteral("local.xml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(guide("Local"));
        file.close();
        for (const QString &source : {file.fileName(), QUrl::fromLocalFile(file.fileName()).toString()}) {
            GuideImportRequest r = request(m_dir.filePath(QStringLiteral("local.sqlite")), source);
            r.allowLocalFiles = false;
            const GuideImportOutcome outcome = runGuideImport(r);
            QCOMPARE(outcome.status, GuideImportOutcome::Status::Failed);
            QVERIFY(outcome.error.contains(QLatin1String("not a web address")));
        }
    }

    // A source that fails in any way leaves the saved guide as it was, and says why without the address's
    // credentials.
    void failedFetchKeepsTheGuide_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qsizetype>("cutAfter");
        QTest::addColumn<qint64>("maxBytes");
        // Three ways to fail: a 500 status, a 200 answer cut after 100 bytes, and a whole body
        // over a 50-byte limit.
        QTest::newRow("server error") << 500 << qsizetype(-1) << qint64(1000000);
        QTest::newRow("cut off") << 200 << qsizetype(100) << qint64(1000000);
        QTest::newRow("over the size limit") << 200 << qsizetype(-1) << qint64(50);
    }
    void failedFetchKeepsTheGuide()
    {
        QFETCH(int, status);
        QFETCH(qsizetype, cutAfter);
        QFETCH(qint64, maxBytes);
        // A database for each row, named after the row's tag.
        const QString path = m_dir.filePath(QStringLiteral("keep-%1.sqlite").arg(QTest::currentDataTag()));
        QFile file(m_dir.filePath(QStringLiteral("kept.xml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(guide("Kept"));
        file.close();
        // The first import reads a local file, which request() allows.
        QVERIFY(runGuideImport(request(path, file.fileName())).status ==
                GuideImportOutcome::Status::Imported);

        ScriptedHttpServer server(ScriptedHttpServer::Answer{
            .status = status, .contentType = "text/xml", .body = guide("Replaced"), .cutAfter = cutAfter});
        GuideImportRequest r =
            request(path, server.origin() + QStringLiteral("/epg.xml?password=secret-pass"));
        r.limits.maxBytes = maxBytes;
        const GuideImportOutcome outcome = runGuideImport(r);
        QCOMPARE(outcome.status, GuideImportOutcome::Status::Failed);
        QVERIFY(!outcome.error.isEmpty());
        QVERIFY2(!outcome.error.contains(QLatin1String("secret-pass")), qPrintable(outcome.error));
        // The saved guide from the local import is still the one on air.
        QCOMPARE(titleNow(path), QStringLiteral("Kept"));
    }
};

QTEST_GUILESS_MAIN(TestGuideFetcher)
#include "tst_guide_fetcher.moc"
