#include "guide/guide_programme_cache.h"
#include "repositories/guide/guide_database.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr qint64 kBlock = GuideProgrammeCache::kBlockSeconds;
// A stretch's start, as the cache numbers them.
const qint64 kBase = 20000 * kBlock;

// Channel ids as playlists spell them, quotes and backslashes included.
const QStringList kChannels{QStringLiteral("a.tv"), QStringLiteral("b \"quoted\""), QStringLiteral("c\\d")};

// Programmes of uneven lengths, so that some cross a stretch's end and one lasts ten hours.
bool writeGuide(GuideDatabase &database)
{
    auto writer = database.beginReplace();
    if (!writer)
        return false;
    const QList<qint64> minutes{90, 30, 600, 45, 75};
    for (const QString &channel : kChannels) {
        qint64 t = kBase - kBlock + 45 * 60;
        for (int i = 0; t < kBase + 2 * 86400; ++i) {
            const qint64 stop = t + minutes[i % minutes.size()] * 60;
            if (!writer->add(GuideProgramme{channel, t, stop, QStringLiteral("%1 at %2").arg(channel).arg(t),
                                            QStringLiteral("description")}))
                return false;
            t = stop;
        }
    }
    return writer->commit();
}

QList<std::pair<qint64, QString>> startsAndTitles(const QList<GuideProgramme> &programmes)
{
    QList<std::pair<qint64, QString>> out;
    for (const GuideProgramme &programme : programmes)
        out.append({programme.start, programme.title});
    return out;
}

} // namespace

// The guide screen reads a channel's programmes through a cache of six-hour stretches, filled for many
// channels in one query: what it gives must be what the database holds for the same hours.
class TestGuideProgrammeCache : public QObject {
    Q_OBJECT

private slots:
    void givesWhatTheDatabaseHolds()
    {
        QTemporaryDir folder;
        auto database = GuideDatabase::open(folder.filePath(QStringLiteral("guide.sqlite")));
        QVERIFY(database);
        QVERIFY(writeGuide(*database));

        const QList<std::pair<qint64, qint64>> windows{
            {kBase, kBase + kBlock},                      // one stretch exactly
            {kBase - 3 * 3600, kBase + 4 * 3600},         // across a stretch's start
            {kBase + 5 * 3600 + 59 * 60, kBase + 7 * 3600}, // a minute before a stretch ends
            {kBase + 86400 - 1, kBase + 86400 + 1},       // two seconds
            {kBase + 10 * 3600, kBase + 30 * 3600},       // several stretches
        };
        for (const bool together : {true, false}) {
            GuideProgrammeCache cache;
            cache.reset(database.get());
            for (const auto &[from, to] : windows) {
                if (together) {
                    cache.fill(kChannels, from, to);
                    for (const QString &channel : kChannels)
                        QVERIFY(cache.holds(channel, from, to));
                }
                for (const QString &channel : kChannels) {
                    const QList<GuideProgramme> expected = database->programmes(channel, from, to);
                    QVERIFY2(!expected.isEmpty(), qPrintable(channel));
                    QCOMPARE(startsAndTitles(cache.programmes(channel, from, to)), startsAndTitles(expected));
                }
            }
        }
        // A channel the guide lacks holds its stretches as empty, and is not read again.
        GuideProgrammeCache cache;
        cache.reset(database.get());
        cache.fill({QStringLiteral("missing"), kChannels[0]}, kBase, kBase + 3600);
        QVERIFY(cache.holds(QStringLiteral("missing"), kBase, kBase + 3600));
        QVERIFY(cache.programmes(QStringLiteral("missing"), kBase, kBase + 3600).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestGuideProgrammeCache)
#include "tst_guide_programme_cache.moc"
