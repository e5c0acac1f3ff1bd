#include "fuzz_entries.h"

#include <QDir>
#include <QFile>
#include <QTest>

// Every seed (fuzz/corpus/<target>/) and every kept crash input (fuzz/crashes/<target>/) through its fuzz
// entry. An entry aborts on a broken property, so a failing row names its input file.
class FuzzReplayTest : public QObject {
    Q_OBJECT

private slots:
    void replay_data();
    void replay();
};

using Entry = int (*)(const uint8_t *, size_t);

namespace {

const QList<QPair<QString, Entry>> &entries()
{
    static const QList<QPair<QString, Entry>> list = {
        {QStringLiteral("m3u"), fuzzM3u},
        {QStringLiteral("portal_envelope"), fuzzPortalEnvelope},
        {QStringLiteral("store_file"), fuzzStoreFile},
        {QStringLiteral("provider_records"), fuzzProviderRecords},
        {QStringLiteral("portal_requests"), fuzzPortalRequests},
        {QStringLiteral("xmltv"), fuzzXmltv},
    };
    return list;
}

} // namespace

void FuzzReplayTest::replay_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("path");
    int seeds = 0;
    for (qsizetype i = 0; i < entries().size(); ++i) {
        for (const char *kind : {"corpus", "crashes"}) {
            const QDir dir(QStringLiteral(MIRELO_FUZZ_DIR "/%1/%2").arg(QLatin1String(kind), entries()[i].first));
            for (const QString &file : dir.entryList(QDir::Files, QDir::Name)) {
                QTest::addRow("%s/%s/%s", kind, qPrintable(entries()[i].first), qPrintable(file))
                    << int(i) << dir.filePath(file);
                seeds += kind == QLatin1String("corpus");
            }
        }
    }
    // The seeds are always there; without them the folder was not found.
    QVERIFY(seeds > 0);
}

void FuzzReplayTest::replay()
{
    QFETCH(int, entry);
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray input = file.readAll();
    QCOMPARE(entries()[entry].second(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size())), 0);
}

QTEST_GUILESS_MAIN(FuzzReplayTest)
#include "tst_fuzz_replay.moc"
