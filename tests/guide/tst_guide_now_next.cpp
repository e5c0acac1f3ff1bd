/*
 * Writes XMLTV text to a temporary file and imports it with the real import into a SQLite guide.
 * It then reads that guide through the now/next source, whose clock the test sets by hand. The
 * source is pointed at the database, queried at chosen times, and reloaded after a second import
 * replaces the guide.
 */
#include "guide_fixture.h"
#include "repositories/guide/guide_import_job.h"
#include "repositories/guide/guide_now_next.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace guide_fixture;

// What a channel row binds to: now/next from the saved guide, a progress that follows the clock, and a
// revision that moves when the guide is replaced.
class TestGuideNowNext : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Each call overwrites g.xml. Local files are allowed so that a file path can serve as the
    // source. Channel 7 is mapped to guide id c.tv, and the window runs from 0 to 2^40 seconds, so
    // no programme falls outside it. The helper returns true only when the status is Imported.
    bool import(const QString &database, const QByteArray &xml)
    {
        QFile file(m_dir.filePath(QStringLiteral("g.xml")));
        file.open(QIODevice::WriteOnly);
        file.write(xml);
        file.close();
        GuideImportRequest r;
        r.databasePath = database;
        r.sources = {file.fileName()};
        r.allowLocalFiles = true;
        r.channels = {{QStringLiteral("7"), QStringLiteral("c.tv"), QStringLiteral("C"), 0}};
        r.window = {0, qint64(1) << 40};
        return runGuideImport(r).status == GuideImportOutcome::Status::Imported;
    }

private slots:
    void rowsFollowTheGuideAndTheClock()
    {
        const QString database = m_dir.filePath(QStringLiteral("rows.sqlite"));
        QVERIFY(
            import(database, tv(programme("c.tv", "20240307120000 +0000", "20240307130000 +0000", "Noon") +
                                programme("c.tv", "20240307130000 +0000", "20240307140000 +0000", "One"))));
        GuideNowNextSource source;
        // 1709812800 is the start of "Noon" (12:00 UTC), and 900 s later is a quarter of the way
        // through its hour.
        qint64 now = 1709812800 + 900; // 12:15 UTC
        source.setClock([&now] { return now; });
        QSignalSpy changed(&source, &GuideNowNextSource::changed);
        source.setDatabasePath(database);
        QCOMPARE(changed.size(), 1);

        QVariantMap row = source.nowNext(QStringLiteral("7"));
        QCOMPARE(row.value("title").toString(), QStringLiteral("Noon"));
        // 900 s of a 3600 s programme gives 0.25.
        QCOMPARE(row.value("progress").toDouble(), 0.25);
        QCOMPARE(row.value("nextTitle").toString(), QStringLiteral("One"));
        QVERIFY(source.nowNext(QStringLiteral("8")).isEmpty());

        // At 13:15 "One" is on air, and nothing follows it, so the map has no next title.
        now += 3600;
        QCOMPARE(source.nowTitle(QStringLiteral("7")), QStringLiteral("One"));
        QVERIFY(!source.nowNext(QStringLiteral("7")).contains("nextTitle"));
        // At 14:15 no programme is on air, and the map comes back empty.
        now += 3600;
        QVERIFY(source.nowNext(QStringLiteral("7")).isEmpty());

        // At exactly 12:00 the replacement's start counts as on air.
        now = 1709812800;
        const int before = source.revision();
        QVERIFY(import(database,
                       tv(programme("c.tv", "20240307120000 +0000", "20240307130000 +0000", "Replaced"))));
        // The import does not notify the source. reload() picks up the new guide and raises the
        // revision.
        source.reload();
        QVERIFY(source.revision() > before);
        QCOMPARE(source.nowTitle(QStringLiteral("7")), QStringLiteral("Replaced"));
    }
};

QTEST_GUILESS_MAIN(TestGuideNowNext)
#include "tst_guide_now_next.moc"
