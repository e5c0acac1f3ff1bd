/*
 * Runs the mirelo-cli binary as a child process on store files built by hand with
 * store_frame::encode, and checks its store dump, get and set commands by exit code, standard
 * output and standard error. The dump and get checks require the file bytes to stay identical and
 * no lock file or copy to appear. Set goes through the program's own store: it protects secrets
 * and sets a damaged file aside before rewriting it. Exit code 1 marks refused or failed work and
 * 2 marks usage errors. One test holds a store open in this process to show a second process is
 * refused.
 */
#include "repositories/storage/key_value_store.h"
#include "repositories/storage/store_frame.h"

#include "test_folders.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace {

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Input is written only when given, and the write channel is always closed, so the child sees end
// of input instead of waiting; the run is allowed 30 seconds.
Run cli(const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(binPath(QStringLiteral("mirelo-cli")), args);
    p.waitForStarted();
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestStoreCli : public QObject {
    Q_OBJECT

private slots:
    void dumpReadsWithoutChangingTheFile()
    {
        TestFolders folders;
        const QString path = folders.path("box.store");
        // Key "a" is written twice, so its later value "3" wins; the last frame, cut to 9 bytes,
        // is a torn tail that the dump leaves out.
        const QByteArray content = store_frame::encode("a", "1") + store_frame::encode("b", "two") +
                                   store_frame::encode("a", "3") + store_frame::encode("c", "x").left(9);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();

        const Run run = cli({"store", "dump", path});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject values = QJsonDocument::fromJson(run.out).object();
        QCOMPARE(values, (QJsonObject{{"a", "3"}, {"b", "two"}}));
        QCOMPARE(readFile(path), content); // the torn tail is still there
        // A dump must not create a lock file beside the store.
        QVERIFY(!QFile::exists(folders.path("box.lock")));
    }

    // The dump reads the store in pieces, never whole: a store far larger than the dump's own peak memory is
    // dumped entire, with values, a deletion and a damaged stretch falling across the pieces.
    void dumpStreamsABigStore()
    {
        TestFolders folders;
        const QString path = folders.path("big.store");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QJsonObject expected;
        // Each value is the round digit, a quote, a two-byte é, a newline and this filler: 65532
        // bytes. 6 rounds of 500 keys make about 187.5 MiB, plus the 6 MiB value, which clears the
        // 190 MiB check below.
        const QByteArray filler(64 * 1024 - 9, 'v');
        for (int round = 0; round < 6; ++round) {
            for (int k = 0; k < 500; ++k) {
                const QByteArray key = "key-" + QByteArray::number(k);
                // The round digit makes later rounds overwrite earlier values; the quote, é and
                // newline check escaping in the JSON output.
                const QByteArray value = QByteArray::number(round) + "\"\xc3\xa9\n" + filler;
                f.write(store_frame::encode(key, value));
                expected.insert(QString::fromUtf8(key), QString::fromUtf8(value));
            }
            // After round 3 come 1000 bytes of 0xab as a damaged stretch, a value of at least 6
            // MiB, and a deletion of key-7. Rounds 4 and 5 write key-7 again, so it ends with
            // round 5's value.
            if (round == 3) {
                f.write(QByteArray(1000, char(0xab)));
                QByteArray big;
                for (int i = 0; big.size() < 6 << 20; ++i)
                    big += "\xe2\x82\xac line " + QByteArray::number(i) + "\t\\\n";
                f.write(store_frame::encode("big", big));
                expected.insert("big", QString::fromUtf8(big));
                f.write(store_frame::encodeDeletion("key-7"));
                expected.remove("key-7");
            }
        }
        // A cut-off final frame must be reported as cut short without failing the dump.
        f.write(store_frame::encode("tail", "x").left(9));
        f.close();
        QVERIFY(f.size() > 190 << 20);

        QProcess p;
        // /usr/bin/time -f "peak-kib %M" appends the child's peak resident memory in KiB to
        // standard error.
        p.start(QStringLiteral("/usr/bin/time"),
                {QStringLiteral("-f"), QStringLiteral("peak-kib %M"), binPath(QStringLiteral("mirelo-cli")),
                 QStringLiteral("store"), QStringLiteral("dump"), path});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 0);
        const QByteArray err = p.readAllStandardError();
        QVERIFY2(err.contains("1000 damaged bytes"), err.constData());
        QVERIFY(err.contains("cut short"));
        QCOMPARE(QJsonDocument::fromJson(p.readAllStandardOutput()).object(), expected);
#if !defined(__SANITIZE_ADDRESS__)
        // Under AddressSanitizer its shadow memory and the quarantine of freed blocks make the peak meaningless.
        const qint64 peakKib = err.mid(err.lastIndexOf("peak-kib ") + 9).trimmed().toLongLong();
        // The number after the last "peak-kib " must stay below 96 MiB, about half the file size,
        // so the dump cannot have held the whole store at once.
        QVERIFY2(peakKib > 0 && peakKib < 96 * 1024, err.constData());
#endif
    }

    void dumpRefusesWhatIsNotAStore()
    {
        TestFolders folders;
        const QString path = folders.path("notes.txt");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("just some text, no frames here\n");
        f.close();
        const Run run = cli({"store", "dump", path});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.err.contains("not a store"));
        // A missing file fails with exit code 1, the same as a file that is not a store.
        QCOMPARE(cli({"store", "dump", folders.path("missing.store")}).exitCode, 1);
    }

    void setAndGetGoThroughTheProgramsStore()
    {
        TestFolders folders;
        const QString dir = folders.path("data");
        // The mixed-case store name reaches the same hive-mirelo-box.store file that the lowercase
        // commands below read.
        QCOMPARE(cli({"store", "set", dir, "Hive-Mirelo-Box", "theme", "bg2.png"}).exitCode, 0);
        // A secret comes from standard input, never from the arguments, and is encrypted on disk.
        QCOMPARE(cli({"store", "set", dir, "hive-mirelo-box", "lock-code", "-"}, "4321\n").exitCode, 0);
        QCOMPARE(cli({"store", "get", dir, "hive-mirelo-box", "theme"}).out, QByteArray("bg2.png\n"));
        // get prints each value followed by one newline, so the newline typed after the secret on
        // standard input was not stored.
        QCOMPARE(cli({"store", "get", dir, "hive-mirelo-box", "lock-code"}).out, QByteArray("4321\n"));
        const QByteArray onDisk = readFile(dir + "/hive-mirelo-box.store");
        QVERIFY(onDisk.contains("bg2.png"));
        QVERIFY(!onDisk.contains("4321"));
        // set releases its lock when it finishes and leaves no lock file behind.
        QVERIFY(!QFile::exists(dir + "/hive-mirelo-box.lock"));
    }

    void secondProcessIsRefusedWhileTheStoreIsOpen()
    {
        TestFolders folders;
        const QString dir = folders.path("data");
        // This process keeps the store open, and flushed() makes sure "mine" is on disk before the
        // bytes are captured.
        auto held = KeyValueStore::open(dir, "hive-mirelo-box");
        QVERIFY(held.store);
        held.store->put("theme", "mine");
        held.store->flushed().waitForFinished();
        const QByteArray before = readFile(held.store->dataFilePath());

        const Run run = cli({"store", "set", dir, "hive-mirelo-box", "theme", "theirs"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("in use by another process"), run.err.constData());
        // The refused set must leave both the file and the value held in this process unchanged.
        QCOMPARE(readFile(held.store->dataFilePath()), before);
        QCOMPARE(held.store->value("theme"), QStringLiteral("mine"));
    }

    // A look at a damaged store never changes it: the values outside the damage are printed and the file
    // stays byte for byte as it was (no copy made, no lock left).
    void getLeavesADamagedStoreAsItIs()
    {
        TestFolders folders;
        const QString dir = folders.path("data");
        QDir().mkpath(dir);
        QByteArray theme = store_frame::encode("theme", "bg2.png");
        // Flipping one bit at offset 8 damages the theme frame, and the language-code frame is cut
        // to 11 bytes.
        theme[8] = char(theme.at(8) ^ 0x10);
        const QByteArray content = theme + store_frame::encode("device-key", "K1") +
                                   store_frame::encode("language-code", "en").left(11);
        const QString path = dir + "/hive-mirelo-box.store";
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();

        const Run run = cli({"store", "get", dir, "hive-mirelo-box", "device-key"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray("K1\n"));
        QVERIFY(run.err.contains("damaged"));
        // The value in the damaged frame is lost, so get prints just the newline.
        QCOMPARE(cli({"store", "get", dir, "hive-mirelo-box", "theme"}).out, QByteArray("\n"));
        QCOMPARE(readFile(path), content);
        // Only the store file exists: reading made no copy and left no lock.
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{"hive-mirelo-box.store"});

        // A write repairs it, keeping the damaged file aside first.
        QCOMPARE(cli({"store", "set", dir, "hive-mirelo-box", "theme", "bg3.png"}).exitCode, 0);
        // Before rewriting, set keeps the damaged file's exact bytes as .damaged, and the intact
        // device-key survives the repair.
        QCOMPARE(readFile(path + ".damaged"), content);
        QCOMPARE(cli({"store", "get", dir, "hive-mirelo-box", "device-key"}).out, QByteArray("K1\n"));
        QCOMPARE(cli({"store", "get", dir, "hive-mirelo-box", "theme"}).out, QByteArray("bg3.png\n"));
    }

    void setThatStoresNothingFails()
    {
        TestFolders folders;
        const QString dir = folders.path("data");
        // set fails with exit code 1 for this 300-character key, and the dump afterwards shows an
        // empty object.
        const Run run = cli({"store", "set", dir, "hive-mirelo-box", QString(300, 'k'), "v"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("not stored"), run.err.constData());
        QCOMPARE(cli({"store", "dump", dir + "/hive-mirelo-box.store"}).out, QByteArray("{\n}\n"));
    }

    void usageErrorsExitTwo()
    {
        // The cases are: no arguments, a command group without a command, dump without a path, get
        // without a key, and an unknown command. Each must exit 2 and print usage.
        for (const QStringList &args : {QStringList{}, QStringList{"store"}, QStringList{"store", "dump"},
                                        QStringList{"store", "get", "d", "n"}, QStringList{"nonsense"}}) {
            const Run run = cli(args);
            QCOMPARE(run.exitCode, 2);
            QVERIFY(run.err.startsWith("usage:"));
        }
    }
};

QTEST_GUILESS_MAIN(TestStoreCli)
#include "tst_store_cli.moc"
