#include "repositories/storage/key_value_store.h"
#include "repositories/storage/store_frame.h"

#include "test_folders.h"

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
        QVERIFY(!QFile::exists(folders.path("box.lock")));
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
        QCOMPARE(cli({"store", "dump", folders.path("missing.store")}).exitCode, 1);
    }

    void setAndGetGoThroughTheProgramsStore()
    {
        TestFolders folders;
        const QString dir = folders.path("data");
        QCOMPARE(cli({"store", "set", dir, "Hive-Mirelo-Box", "theme", "bg2.png"}).exitCode, 0);
        // A secret comes from standard input, never from the arguments, and is encrypted on disk.
        QCOMPARE(cli({"store", "set", dir, "hive-mirelo-box", "lock-code", "-"}, "4321\n").exitCode, 0);
        QCOMPARE(cli({"store", "get", dir, "hive-mirelo-box", "theme"}).out, QByteArray("bg2.png\n"));
        QCOMPARE(cli({"store", "get", dir, "hive-mirelo-box", "lock-code"}).out, QByteArray("4321\n"));
        const QByteArray onDisk = readFile(dir + "/hive-mirelo-box.store");
        QVERIFY(onDisk.contains("bg2.png"));
        QVERIFY(!onDisk.contains("4321"));
        QVERIFY(!QFile::exists(dir + "/hive-mirelo-box.lock"));
    }

    void secondProcessIsRefusedWhileTheStoreIsOpen()
    {
        TestFolders folders;
        const QString dir = folders.path("data");
        auto held = KeyValueStore::open(dir, "hive-mirelo-box");
        QVERIFY(held.store);
        held.store->put("theme", "mine");
        held.store->flushed().waitForFinished();
        const QByteArray before = readFile(held.store->dataFilePath());

        const Run run = cli({"store", "set", dir, "hive-mirelo-box", "theme", "theirs"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("in use by another process"), run.err.constData());
        QCOMPARE(readFile(held.store->dataFilePath()), before);
        QCOMPARE(held.store->value("theme"), QStringLiteral("mine"));
    }

    void usageErrorsExitTwo()
    {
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
