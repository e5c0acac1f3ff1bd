/*
 * Tests the saved guide from end to end. runGuideImport reads XMLTV from temporary files, or the
 * command-line tool reads it from a scripted HTTP server, and writes a database file that
 * GuideDatabase::open reads back through programmeCount, nowNext and programmes. The helper guide
 * runs from three days before kNow to nine days after, and each request keeps only one day back to
 * seven ahead, so the counts check the window. Other cases check that a replacement is whole, that
 * failed or killed imports leave the earlier guide, and that removal and damaged files are
 * handled.
 */
#include "guide_fixture.h"
#include "repositories/guide/guide_database.h"
#include "repositories/guide/guide_import_job.h"
#include "scripted_http_server.h"
#include "test_folders.h"
#include "wait.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace guide_fixture;

namespace {

// 12:10 UTC is ten minutes into an hour, so kNow - kNow % 3600 is 12:00, the start of the
// programme on air.
const qint64 kNow = QDateTime(QDate(2024, 3, 7), QTime(12, 10), Qt::UTC).toSecsSinceEpoch();

QByteArray at(qint64 t)
{
    // XMLTV time form, with an explicit +0000 offset.
    return QDateTime::fromSecsSinceEpoch(t, Qt::UTC)
        .toString(QStringLiteral("yyyyMMddHHmmss +0000"))
        .toLatin1();
}

// Hourly programmes on two channels from 3 days before kNow's hour to 9 days after.
QByteArray hourlyGuide(const char *titlePrefix)
{
    QByteArray inner;
    // Starts at 12:00 three days back. t runs up to hour start + 216 h, which is still below kNow
    // + 9 days, so each channel gets 72 + 216 + 1 = 289 programmes.
    const qint64 first = kNow - kNow % 3600 - 3 * 86400;
    for (const char *channel : {"a.tv", "b.tv"}) {
        for (qint64 t = first; t < kNow + 9 * 86400; t += 3600)
            inner += programme(channel, at(t).constData(), at(t + 3600).constData(),
                               (QByteArray(titlePrefix) + at(t)).constData());
    }
    return tv(inner);
}

} // namespace

class TestGuideDatabase : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Writes bytes into the test's temporary folder and returns the full path, to be used as a
    // source.
    QString file(const QString &name, const QByteArray &bytes)
    {
        QFile f(m_dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }
    GuideImportRequest request(const QString &database, const QString &source)
    {
        GuideImportRequest r;
        r.databasePath = database;
        r.sources = {source};
        // Needed because every source here is a plain path on disk.
        r.allowLocalFiles = true;
        // Channel ids 1 and 2 map to guide ids a.tv and b.tv, and queries use the ids 1 and 2.
        r.channels = {{QStringLiteral("1"), QStringLiteral("a.tv"), QStringLiteral("A"), 0},
                      {QStringLiteral("2"), QStringLiteral("b.tv"), QStringLiteral("B"), 0}};
        // Narrower than hourlyGuide's span, so the import has to trim.
        r.window = {kNow - 1 * 86400, kNow + 7 * 86400};
        r.limits.deadline = std::chrono::seconds(20);
        return r;
    }

private slots:
    // The saved guide holds the window, answers range and now/next queries, and is replaced whole.
    void windowAndQueries()
    {
        // A list name holding a /../ part must still give a path inside cache/guide/.
        const QString path =
            GuideDatabase::fileFor(m_dir.filePath(QStringLiteral("cache")), QStringLiteral("My list/../x"));
        QVERIFY(path.startsWith(m_dir.filePath(QStringLiteral("cache/guide/"))));
        QVERIFY(!path.contains(QLatin1String("..")));
        const GuideImportOutcome outcome =
            runGuideImport(request(path, file(QStringLiteral("g.xml"), hourlyGuide("old "))));
        QVERIFY2(outcome.status == GuideImportOutcome::Status::Imported, qPrintable(outcome.error));
        QCOMPARE(outcome.channelsMatched, 2);

        const auto db = GuideDatabase::open(path);
        QVERIFY(db);
        // [now - 1 day, now + 7 days]: 24 hours behind (plus the one running into it), 7 * 24 ahead.
        QCOMPARE(db->programmeCount(), qint64(2 * (1 + 24 + 7 * 24)));
        QCOMPARE(outcome.programmesKept, db->programmeCount());

        const GuideNowNext nn = db->nowNext(QStringLiteral("1"), kNow);
        QVERIFY(nn.now && nn.next);
        QCOMPARE(nn.now->start, kNow - kNow % 3600);
        QCOMPARE(nn.next->start, nn.now->stop);
        QVERIFY(nn.now->title.startsWith(QLatin1String("old ")));
        QVERIFY(!db->nowNext(QStringLiteral("1"), kNow + 30 * 86400).now);
        QVERIFY(!db->nowNext(QStringLiteral("unknown"), kNow).now);

        const QList<GuideProgramme> range = db->programmes(QStringLiteral("2"), kNow, kNow + 3 * 3600);
        QCOMPARE(range.size(), 4); // the one on air and the three after it
        QCOMPARE(range.first().start, kNow - kNow % 3600);

        // A connection open during a replacement reads the old guide whole until it is opened again.
        QVERIFY(runGuideImport(request(path, file(QStringLiteral("g2.xml"), hourlyGuide("new ")))).status ==
                GuideImportOutcome::Status::Imported);
        // The connection opened before the second import still sees the old titles.
        QVERIFY(db->nowNext(QStringLiteral("1"), kNow).now->title.startsWith(QLatin1String("old ")));
        const auto reopened = GuideDatabase::open(path);
        QVERIFY(reopened->nowNext(QStringLiteral("1"), kNow).now->title.startsWith(QLatin1String("new ")));
        QCOMPARE(reopened->programmeCount(), qint64(2 * (1 + 24 + 7 * 24)));
    }

    // A channel's programme at one start is kept once, as first read, whether a file repeats it or two
    // sources both have it.
    void repeatedProgrammesKeepTheFirst()
    {
        const QString path = m_dir.filePath(QStringLiteral("repeats.sqlite"));
        // The 12:00 to 13:00 slot, the one on air at kNow.
        const QByteArray noon = at(kNow - kNow % 3600), one = at(kNow - kNow % 3600 + 3600);
        GuideImportRequest r = request(
            path, file(QStringLiteral("r1.xml"),
                       tv(programme("a.tv", noon.constData(), one.constData(), "First") + programme("b.tv", noon.constData(), one.constData(), "Other") +
                          programme("a.tv", noon.constData(), one.constData(), "Repeated"))));
        r.sources.append(file(QStringLiteral("r2.xml"),
                              tv(programme("a.tv", noon.constData(), one.constData(), "Second source") +
                                  programme("a.tv", one.constData(), at(kNow + 7200).constData(), "Later"))));
        QVERIFY(runGuideImport(r).status == GuideImportOutcome::Status::Imported);
        const auto db = GuideDatabase::open(path);
        // Three programmes: a.tv First, b.tv Other and a.tv Later. Repeated and Second source
        // share a.tv's 12:00 start and are dropped.
        QCOMPARE(db->programmeCount(), qint64(3));
        const GuideNowNext nn = db->nowNext(QStringLiteral("1"), kNow);
        QCOMPARE(nn.now->title, QStringLiteral("First"));
        QCOMPARE(nn.next->title, QStringLiteral("Later"));
        QCOMPARE(db->nowNext(QStringLiteral("2"), kNow).now->title, QStringLiteral("Other"));
    }

    // An import that cannot finish leaves the saved guide exactly as it was.
    void failedImportKeepsTheGuide_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty: the source does not exist
        const QByteArray good = hourlyGuide("broken ");
        // Ends two-thirds of the way in, inside the document.
        QTest::newRow("truncated") << good.left(good.size() * 2 / 3);
        // Half of the compressed stream, so decompression runs out before the gzip trailer.
        QTest::newRow("truncated gzip") << gzip(good).left(gzip(good).size() / 2);
        // A closing tag that does not match its opening tag makes the XML malformed.
        QTest::newRow("malformed") << QByteArray(good).replace("</title>", "</titel>");
        QTest::newRow("missing file") << QByteArray();
    }
    void failedImportKeepsTheGuide()
    {
        QFETCH(QByteArray, bytes);
        const QString path = m_dir.filePath(QStringLiteral("keep.sqlite"));
        // A good import first, so there is a guide that the failing one must leave alone.
        QVERIFY(
            runGuideImport(request(path, file(QStringLiteral("first.xml"), hourlyGuide("kept ")))).status ==
            GuideImportOutcome::Status::Imported);
        // The missing-file row points at a path that is never written.
        const QString source = bytes.isEmpty() ? m_dir.filePath(QStringLiteral("absent.xml"))
                                               : file(QStringLiteral("bad.xml"), bytes);
        const GuideImportOutcome outcome = runGuideImport(request(path, source));
        QCOMPARE(outcome.status, GuideImportOutcome::Status::Failed);
        QVERIFY(!outcome.error.isEmpty());
        const auto db = GuideDatabase::open(path);
        // The good import's count: 2 * (1 + 24 + 168) = 386.
        QCOMPARE(db->programmeCount(), qint64(2 * (1 + 24 + 7 * 24)));
        QVERIFY(db->nowNext(QStringLiteral("2"), kNow).now->title.startsWith(QLatin1String("kept ")));
    }

    // The command line's import killed while its guide arrives: the saved guide is as it was, and what the
    // import had written is gone after the next one, even one that fails.
    void importKilledHalfWayKeepsTheGuide()
    {
        // A folder of its own, so leftovers() sees only this test's side files.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("killed.sqlite"));
        QVERIFY(runGuideImport(request(path, file(QStringLiteral("k.xml"), hourlyGuide("kept ")))).status ==
                GuideImportOutcome::Status::Imported);
        // A one-channel playlist that maps to a.tv.
        const QString playlist = file(QStringLiteral("k.m3u"), "#EXTM3U\n#EXTINF:-1 tvg-id=\"a.tv\",A\nhttp://a/1\n");
        const QByteArray lost = hourlyGuide("lost ");
        // Whole programmes, then a byte of white space now and then for ever.
        ScriptedHttpServer server(ScriptedHttpServer::Answer{
            .contentType = "application/xml",
            .body = lost.left(lost.indexOf("</programme>", lost.size() / 2) + 12),
            .dripMs = 20});
        const auto leftovers = [&folder] {
            // Files next to the database whose names begin killed.sqlite-, which the import writes
            // as it works.
            return QDir(folder.path()).entryList({QStringLiteral("killed.sqlite-*")}, QDir::Files);
        };
        QProcess cli;
        cli.start(binPath(QStringLiteral("mirelo-cli")),
                  {QStringLiteral("guide"), QStringLiteral("import"), server.origin() + QStringLiteral("/g.xml"),
                   QStringLiteral("--channels"), playlist, QStringLiteral("--database"), path,
                   QStringLiteral("--all")});
        // Killing only once side files exist means the import had begun writing.
        QVERIFY(waitUntil([&] { return !leftovers().isEmpty(); }));
        cli.kill();
        QVERIFY(cli.waitForFinished(30000));

        const auto kept = [&path] {
            const auto db = GuideDatabase::open(path);
            return db->programmeCount() == 2 * (1 + 24 + 7 * 24) &&
                   db->nowNext(QStringLiteral("1"), kNow).now->title.startsWith(QLatin1String("kept "));
        };
        QVERIFY(kept());
        // The kill leaves its side files behind.
        QVERIFY(!leftovers().isEmpty());
        // The next import clears them even though it fails on a missing source.
        QCOMPARE(runGuideImport(request(path, m_dir.filePath(QStringLiteral("absent.xml")))).status,
                 GuideImportOutcome::Status::Failed);
        QVERIFY(kept());
        QCOMPARE(leftovers(), QStringList());
    }

    void removalAndDamage()
    {
        const QString path = m_dir.filePath(QStringLiteral("gone.sqlite"));
        QVERIFY(runGuideImport(request(path, file(QStringLiteral("g.xml"), hourlyGuide("x ")))).status ==
                GuideImportOutcome::Status::Imported);
        // Removal deletes the database file and its -wal file.
        QVERIFY(GuideDatabase::remove(path));
        QVERIFY(!QFile::exists(path));
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));

        // A damaged file is only a cache: it is made anew.
        file(QStringLiteral("gone.sqlite"), QByteArray(8192, 'x'));
        QString error;
        const auto db = GuideDatabase::open(path, &error);
        QVERIFY2(db, qPrintable(error));
        QCOMPARE(db->programmeCount(), qint64(0));
    }
};

QTEST_GUILESS_MAIN(TestGuideDatabase)
#include "tst_guide_database.moc"
