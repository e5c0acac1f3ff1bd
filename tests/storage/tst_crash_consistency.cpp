/*
 * Repeatedly starts store_crash_writer on one folder, counts the write numbers it prints, kills
 * it, then reopens the store here and checks that the anchors, the counter and each of the 40
 * rotating keys hold at least what was acknowledged. Each round resumes the writer from the stored
 * counter, so lastAcknowledged carries across rounds.
 */
#include "repositories/storage/key_value_store.h"

#include "test_folders.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// A writer killed with SIGKILL at random moments (during appends and compactions) must leave a store
// that opens with every acknowledged write and every older key.
class TestCrashConsistency : public QObject {
    Q_OBJECT

private slots:
    void killedWriterLosesNothingItFinished()
    {
        QTemporaryDir dir;
        // A fixed seed makes the number of acknowledgements before each kill the same on every
        // run.
        QRandomGenerator random(20261216);
        qint64 lastAcknowledged = 0;
        for (int round = 0; round < 12; ++round) {
            QProcess writer;
            writer.start(binPath(QStringLiteral("store_crash_writer")), {dir.path()});
            QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
            const int acksWanted = random.bounded(5, 150);
            int acks = 0;
            QByteArray pending;
            while (acks < acksWanted) {
                QVERIFY2(writer.waitForReadyRead(10000), writer.readAllStandardError().constData());
                pending += writer.readAllStandardOutput();
                // Only complete lines are consumed; a partial number stays in pending until the
                // rest arrives.
                while (pending.contains('\n')) {
                    const qsizetype nl = pending.indexOf('\n');
                    lastAcknowledged = pending.left(nl).toLongLong();
                    pending.remove(0, nl + 1);
                    ++acks;
                }
            }
            ::kill(pid_t(writer.processId()), SIGKILL);
            QVERIFY(writer.waitForFinished(10000));

            auto opened = KeyValueStore::open(dir.path(), QStringLiteral("crash"));
            QVERIFY2(opened.store, qPrintable(opened.error));
            const KeyValueStore &store = *opened.store;
            for (int i = 0; i < 10; ++i)
                QCOMPARE(store.value(QStringLiteral("anchor-%1").arg(i)), QStringLiteral("kept"));
            // The writer may have finished writes after its last printed number, so the counter
            // can exceed it.
            const qint64 counter = store.value(QStringLiteral("counter")).toLongLong();
            QVERIFY2(counter >= lastAcknowledged, qPrintable(QStringLiteral("counter %1 < acknowledged %2")
                                                                 .arg(counter)
                                                                 .arg(lastAcknowledged)));
            // Every key holds at least its value as of the last acknowledged write.
            for (int k = 0; k < 40; ++k) {
                // Write i goes to key i % 40, so key k's last acknowledged write is the largest i
                // <= L with i % 40 == k; the double modulo keeps the remainder non-negative. For L
                // = 95, k = 7: 95 - 8 = 87. For L = 5, k = 7 the result is -33, meaning k was
                // never written.
                qint64 expectedAtLeast = lastAcknowledged - ((lastAcknowledged - k) % 40 + 40) % 40;
                if (expectedAtLeast <= 0)
                    continue;
                const QString value = store.value(QStringLiteral("k%1").arg(k));
                // The number before the colon is the write that set the value.
                QVERIFY2(value.section(QLatin1Char(':'), 0, 0).toLongLong() >= expectedAtLeast,
                         qPrintable(QStringLiteral("k%1 = %2, expected at least %3")
                                        .arg(k)
                                        .arg(value.left(12))
                                        .arg(expectedAtLeast)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestCrashConsistency)
#include "tst_crash_consistency.moc"
