#include "repositories/storage/key_value_store.h"
#include "repositories/storage/key_value_stores.h"
#include "repositories/storage/store_frame.h"
#include "repositories/storage/store_name.h"
#include "wait.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <future>
#include <optional>
#include <utility>
#include <sys/resource.h>

namespace {

// Frames written out by hand, checksums from zlib.crc32:
//   length      key type  key len  key  value type  value len    value             crc32
const QByteArray kHelloFrame = QByteArray::fromHex("15000000 01 01 61 04 05000000 68656c6c6f f0ec374e");
const QByteArray kEmptyFrame = QByteArray::fromHex("10000000 01 01 62 04 00000000 2828acad");
const QByteArray kWorldFrame = QByteArray::fromHex("16000000 01 01 61 04 06000000 77c3b6726c64 61b7045d"); // "wörld"
const QByteArray kDeleteBFrame = QByteArray::fromHex("0b000000 01 01 62 86d00e24");

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

std::shared_ptr<KeyValueStore> openStore(const QString &dir, const QString &name = QStringLiteral("box"))
{
    auto result = KeyValueStore::open(dir, name);
    if (!result.store)
        qWarning() << result.error;
    return result.store;
}

void flush(KeyValueStore &store) { store.flushed().waitForFinished(); }

// A value above the store's in-memory limit, different for each `seed`, with non-ASCII text in it.
QByteArray largeValue(int seed, qsizetype size = KeyValueStore::kLargeValue + 1000)
{
    QByteArray out = QStringLiteral("wörld-%1:").arg(seed).toUtf8();
    while (out.size() < size)
        out += QByteArray::number(seed * 7919 + out.size());
    return out;
}

// Makes the writes of this process past `bytes` fail (EFBIG), as a full disk would, until destroyed.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        ::signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = rlim_t(bytes);
        m_ok = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() { lift(); }
    bool ok() const { return m_ok; }
    void lift()
    {
        if (std::exchange(m_ok, false))
            ::setrlimit(RLIMIT_FSIZE, &m_saved);
    }

private:
    rlimit m_saved{};
    bool m_ok = false;
};

} // namespace

class TestKeyValueStore : public QObject {
    Q_OBJECT

private slots:
    void framesMatchTheHandWrittenLayout()
    {
        QCOMPARE(store_frame::encode("a", "hello"), kHelloFrame);
        QCOMPARE(store_frame::encode("b", ""), kEmptyFrame);
        QCOMPARE(store_frame::encode("a", QStringLiteral("wörld").toUtf8()), kWorldFrame);
        QCOMPARE(store_frame::encodeDeletion("b"), kDeleteBFrame);

        QTemporaryDir dir;
        auto store = openStore(dir.path());
        QVERIFY(store);
        store->put("a", "hello");
        store->put("b", "");
        store->put("a", QStringLiteral("wörld"));
        QCOMPARE(store->value("a"), QStringLiteral("wörld")); // visible before the write completes
        flush(*store);
        QCOMPARE(readFile(store->dataFilePath()), kHelloFrame + kEmptyFrame + kWorldFrame);
    }

    void readingAppliesFramesInOrder()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("box.store"), kHelloFrame + kEmptyFrame + kWorldFrame + kDeleteBFrame);
        auto store = openStore(dir.path());
        QVERIFY(store);
        QCOMPARE(store->value("a"), QStringLiteral("wörld")); // latest frame wins
        QVERIFY(!store->contains("b"));                      // a frame without value deletes
        QCOMPARE(store->keys(), QStringList{"a"});
        QCOMPARE(readFile(store->dataFilePath()).size(), 21 + 16 + 22 + 11); // a sound file is left as it is
    }

    // A torn tail (a write cut short) is cut off silently; a tail that is complete but does not verify is
    // damage: the file is first kept aside as it was, then rewritten from what was read.
    void damagedTailIsCutOff_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<bool>("damage");
        QByteArray badCrc = kWorldFrame;
        badCrc[badCrc.size() - 1] = char(badCrc.back() ^ 0x01);
        QByteArray badValue = kWorldFrame;
        badValue[14] = 'X';
        QByteArray hugeLength = kWorldFrame;
        hugeLength[3] = char(0x7f);
        QTest::newRow("torn inside the length") << kWorldFrame.left(3) << false;
        QTest::newRow("torn inside the key") << kWorldFrame.left(6) << false;
        QTest::newRow("torn inside the value") << kWorldFrame.left(15) << false;
        QTest::newRow("torn before the checksum") << kWorldFrame.chopped(2) << false;
        QTest::newRow("zeros from a crash") << QByteArray(64, '\0') << false;
        QTest::newRow("checksum mismatch") << badCrc << true;
        QTest::newRow("value byte flipped") << badValue << true;
        QTest::newRow("length flipped past the end") << hugeLength << true;
        QTest::newRow("length below the minimum") << QByteArray::fromHex("04000000 00000000") << true;
    }

    void damagedTailIsCutOff()
    {
        QFETCH(QByteArray, tail);
        QFETCH(bool, damage);
        QTemporaryDir dir;
        const QByteArray good = kHelloFrame + kEmptyFrame;
        writeFile(dir.filePath("box.store"), good + tail);
        {
            auto store = openStore(dir.path());
            QVERIFY(store);
            QCOMPARE(store->value("a"), QStringLiteral("hello"));
            QVERIFY(store->contains("b"));
            QCOMPARE(store->recovery().damagedBytes, damage ? tail.size() : 0);
            flush(*store);
            QCOMPARE(readFile(store->dataFilePath()), good);
            QCOMPARE(readFile(dir.filePath("box.store.damaged")), damage ? good + tail : QByteArray());
            store->put("c", "after");
            flush(*store);
            QCOMPARE(readFile(store->dataFilePath()), good + store_frame::encode("c", "after"));
        }
        auto reopened = openStore(dir.path());
        QCOMPARE(reopened->value("c"), QStringLiteral("after"));
        QCOMPARE(reopened->recovery().damagedBytes, 0);
    }

    // One flipped bit anywhere costs the values of its own frame and nothing else: the frames after it
    // are found again. The damaged file is kept aside once; the repaired file opens without a scan.
    void aFlippedBitCostsOnlyItsFrame()
    {
        const QList<QByteArray> frames = {store_frame::encode("device-key", "K1"),
                                          store_frame::encode("mac-address", "00:1a:79:00:00:01"),
                                          store_frame::encode("playlists", "[{\"id\":\"1\"}]"),
                                          store_frame::encodeDeletion("gone"),
                                          store_frame::encode("lock-code", "0000")};
        const QMap<QString, QString> all = {{"device-key", "K1"},
                                            {"mac-address", "00:1a:79:00:00:01"},
                                            {"playlists", "[{\"id\":\"1\"}]"},
                                            {"lock-code", "0000"}};
        QByteArray file;
        QList<QPair<qsizetype, QString>> owner; // frame start and its key
        for (const QByteArray &f : frames) {
            owner.append({file.size(), QString::fromLatin1(f.mid(6, quint8(f.at(5))))});
            file += f;
        }
        QTemporaryDir dir;
        for (qsizetype byte = 0; byte < file.size(); ++byte) {
            const int bit = int(byte % 8); // every bit position, over the bytes
            QByteArray flipped = file;
            flipped[byte] = char(flipped.at(byte) ^ (1 << bit));
            QFile::remove(dir.filePath("box.store.damaged"));
            writeFile(dir.filePath("box.store"), flipped);
            QString lost;
            for (const auto &[start, key] : owner)
                if (start <= byte)
                    lost = key;
            auto store = openStore(dir.path());
            QVERIFY(store);
            const QString where = QStringLiteral("byte %1 bit %2").arg(byte).arg(bit);
            for (auto it = all.cbegin(); it != all.cend(); ++it) {
                if (it.key() != lost)
                    QVERIFY2(store->value(it.key()) == it.value(), qPrintable(where + " " + it.key()));
            }
            QVERIFY2(store->recovery().damagedBytes > 0, qPrintable(where));
            flush(*store);
            QCOMPARE(readFile(dir.filePath("box.store.damaged")), flipped);
            store.reset();

            QFile::remove(dir.filePath("box.store.damaged"));
            auto again = openStore(dir.path());
            QCOMPARE(again->recovery().damagedBytes, 0);
            QVERIFY(!QFile::exists(dir.filePath("box.store.damaged")));
        }
    }

    // Sound frames after a damaged stretch in the middle are read, and each recovery is reported once.
    void recoveredStoresAreReported()
    {
        QTemporaryDir dir;
        QByteArray junk(100, 'j');
        writeFile(dir.filePath("box.store"), kHelloFrame + junk + kDeleteBFrame + kEmptyFrame);
        KeyValueStores stores;
        stores.init(dir.path());
        QList<KeyValueStores::Recovered> heard;
        stores.onRecovered([&heard](const KeyValueStores::Recovered &r) { heard.append(r); });
        auto store = stores.openNow("Box");
        QVERIFY(store);
        QCOMPARE(store->value("a"), QStringLiteral("hello"));
        QVERIFY(store->contains("b")); // deleted, then written again after the junk
        QCOMPARE(heard.size(), 1);
        QCOMPARE(heard.at(0).name, QStringLiteral("box"));
        QCOMPARE(heard.at(0).damagedBytes, 100);
        QCOMPARE(heard.at(0).damagedCopyPath, dir.filePath("box.store.damaged"));
        QCOMPARE(stores.recovered().size(), 1);
        QVERIFY(stores.openNow("box") == store); // the open store again: not read, not reported twice
        QCOMPARE(heard.size(), 1);
    }

    // A read-only look changes nothing on disk, damaged or not, and cannot write.
    void readOnlyOpenChangesNothing()
    {
        QTemporaryDir dir;
        QByteArray badCrc = kWorldFrame;
        badCrc[badCrc.size() - 1] = char(badCrc.back() ^ 0x01);
        const QByteArray content = badCrc + kHelloFrame + kWorldFrame.left(7);
        writeFile(dir.filePath("box.store"), content);
        auto result = KeyValueStore::openReadOnly(dir.path(), "box");
        QVERIFY(result.store);
        QCOMPARE(result.store->value("a"), QStringLiteral("hello"));
        QCOMPARE(result.store->recovery().damagedBytes, badCrc.size());
        QVERIFY(!result.store->put("x", "y"));
        result.store->clear();
        result.store.reset();
        QCOMPARE(readFile(dir.filePath("box.store")), content);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"box.store"});
        QVERIFY(KeyValueStore::openReadOnly(dir.path(), "missing").store);
        QVERIFY(!QFile::exists(dir.filePath("missing.store")));
    }

    // A store someone still holds is not forgotten by close(): opening it again yields the same store,
    // not a second one on the same file (which its lock would refuse).
    void closeKeepsAStoreStillInUse()
    {
        QTemporaryDir dir;
        KeyValueStores stores;
        stores.init(dir.path());
        auto held = stores.openNow("box");
        stores.close("box");
        QString error;
        auto again = stores.openNow("box", &error);
        QVERIFY2(again == held, qPrintable(error));
        again.reset();
        held.reset();
        stores.close("box");
        QVERIFY(!stores.find("box"));
        QVERIFY(!QFile::exists(dir.filePath("box.lock")));
    }

    // A store read on a worker thread belongs to its holders alone: once they let go it is closed, and its
    // lock released, at once (a copy left behind on the worker made the next open fail as "in use").
    void storeOpenedOnAWorkerClosesWhenLetGo()
    {
        QTemporaryDir dir;
        for (int round = 0; round < 50; ++round) {
            KeyValueStores stores;
            stores.init(dir.path());
            QString error;
            auto store = bounded::waitFor(stores.open(QStringLiteral("box"), &error));
            QVERIFY2(store, qPrintable(error));
            store.reset();
            stores.close(QStringLiteral("box"));
            QVERIFY2(!QFile::exists(dir.filePath("box.lock")), qPrintable(QString::number(round)));
        }
    }

    // A large value stays in memory only until its frame is in the file; from then on it is read from the
    // file, by this store, by the store that opens the file next and by a read-only look. The file's bytes
    // are those of any other value.
    void largeValuesAreReadFromTheFile()
    {
        QTemporaryDir dir;
        const QByteArray big = largeValue(1);
        {
            auto store = openStore(dir.path());
            store->put("a", "hello");
            QVERIFY(store->putBytes("big", big));
            QCOMPARE(store->valueBytes("big"), big);
            flush(*store);
            QVERIFY(store->isInMemory("a"));
            QVERIFY(!store->isInMemory("big"));
            QCOMPARE(store->valueBytes("big"), big);
            QCOMPARE(store->value("big"), QString::fromUtf8(big));
            QCOMPARE(readFile(store->dataFilePath()), kHelloFrame + store_frame::encode("big", big));
        }
        auto reopened = openStore(dir.path());
        QVERIFY(!reopened->isInMemory("big"));
        QCOMPARE(reopened->valueBytes("big"), big);
        QCOMPARE(reopened->value("a"), QStringLiteral("hello"));
        reopened.reset();
        auto look = KeyValueStore::openReadOnly(dir.path(), "box");
        QVERIFY(look.store);
        QCOMPARE(look.store->valueBytes("big"), big);
    }

    // A read right after a save gives the new value, before its write has landed: held here by writes that
    // fail (a file size limit), so that the value cannot have reached the file. Once writes work again the
    // value goes to the file and leaves memory.
    void aReadBeforeTheWriteLandsSeesTheNewValue()
    {
        QTemporaryDir dir;
        const QByteArray first = largeValue(1), second = largeValue(2, KeyValueStore::kLargeValue * 3);
        auto store = openStore(dir.path());
        store->putBytes("big", first);
        store->putBytes("big", second); // the first may still be on its way
        QCOMPARE(store->valueBytes("big"), second);
        flush(*store);
        const qint64 size = readFile(store->dataFilePath()).size();

        const QByteArray third = largeValue(3);
        {
            FileSizeLimit limit(size + 100);
            QVERIFY(limit.ok());
            store->putBytes("big", third);
            QCOMPARE(store->valueBytes("big"), third);
            flush(*store);
            QVERIFY(store->isInMemory("big"));
            QCOMPARE(store->valueBytes("big"), third);
            QCOMPARE(readFile(store->dataFilePath()).size(), size); // no half frame left behind
        }
        flush(*store); // the value that could not be written gets another try
        QVERIFY(!store->isInMemory("big"));
        QCOMPARE(store->valueBytes("big"), third);
        store.reset();
        QCOMPARE(openStore(dir.path())->valueBytes("big"), third);
    }

    // Compaction moves every frame: large values are read from their new places, including one saved just
    // before the compaction, whose frame was not yet written when the compaction was decided.
    void largeValuesAreFoundAfterACompaction()
    {
        QTemporaryDir dir;
        auto store = openStore(dir.path());
        for (int i = 0; i < 400; ++i)
            store->put(QStringLiteral("key-%1").arg(i), QStringLiteral("v%1").arg(i));
        store->putBytes("big-1", largeValue(1));
        store->putBytes("big-2", largeValue(2));
        for (int i = 0; i < 59; ++i)
            store->put(QStringLiteral("key-%1").arg(i), QStringLiteral("w%1").arg(i));
        flush(*store);
        store->putBytes("big-2", largeValue(22)); // 60 dead
        store->putBytes("big-1", largeValue(11)); // 61 dead: compaction
        QCOMPARE(store->deadFrames(), 0);
        QCOMPARE(store->valueBytes("big-1"), largeValue(11));
        flush(*store);

        QByteArray expected;
        for (int i = 59; i < 400; ++i)
            expected += store_frame::encode(QStringLiteral("key-%1").arg(i).toUtf8(), QStringLiteral("v%1").arg(i).toUtf8());
        for (int i = 0; i < 59; ++i)
            expected += store_frame::encode(QStringLiteral("key-%1").arg(i).toUtf8(), QStringLiteral("w%1").arg(i).toUtf8());
        expected += store_frame::encode("big-2", largeValue(22)) + store_frame::encode("big-1", largeValue(11));
        QCOMPARE(readFile(store->dataFilePath()), expected);
        for (const char *key : {"big-1", "big-2"})
            QVERIFY(!store->isInMemory(key));
        QCOMPARE(store->valueBytes("big-1"), largeValue(11));
        QCOMPARE(store->valueBytes("big-2"), largeValue(22));

        store->putBytes("big-3", largeValue(3)); // appended to the new file
        flush(*store);
        QCOMPARE(store->valueBytes("big-3"), largeValue(3));
        QCOMPARE(store->valueBytes("big-2"), largeValue(22));
    }

    // The repair of a damaged file drops the damage and so moves the frames after it: their large values
    // are read from where the rewrite put them.
    void largeValuesAreFoundAfterTheDamagedRewrite()
    {
        QTemporaryDir dir;
        const QByteArray before = store_frame::encode("big-1", largeValue(1));
        const QByteArray after = kHelloFrame + store_frame::encode("big-2", largeValue(2));
        writeFile(dir.filePath("box.store"), before + QByteArray(100, 'j') + after);
        auto store = openStore(dir.path());
        QCOMPARE(store->recovery().damagedBytes, 100);
        QCOMPARE(store->valueBytes("big-2"), largeValue(2));
        flush(*store);
        QCOMPARE(readFile(store->dataFilePath()), before + after);
        QVERIFY(!store->isInMemory("big-2"));
        QCOMPARE(store->valueBytes("big-1"), largeValue(1));
        QCOMPARE(store->valueBytes("big-2"), largeValue(2));
        QCOMPARE(store->value("a"), QStringLiteral("hello"));
    }

    // A value's source, taken here, is read on another thread: from memory for a small value or one not
    // yet written, from the file for a large one; once a compaction has replaced the file it fails with a
    // reason and never gives other bytes, while the store itself still finds the value.
    void aValueSourceIsReadOnAnotherThread_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("compactFirst");
        QTest::addColumn<bool>("readable");
        QTest::newRow("small") << "a" << false << true;
        QTest::newRow("large, in the file") << "big" << false << true;
        QTest::newRow("large, not yet written") << "fresh" << false << true;
        QTest::newRow("large, file compacted since") << "big" << true << false;
        QTest::newRow("absent") << "none" << false << true;
    }

    void aValueSourceIsReadOnAnotherThread()
    {
        QFETCH(QString, key);
        QFETCH(bool, compactFirst);
        QFETCH(bool, readable);
        QTemporaryDir dir;
        const QMap<QString, QByteArray> values{{"a", "hello"}, {"big", largeValue(1)}, {"fresh", largeValue(2)}};
        auto store = openStore(dir.path());
        store->put("a", "hello");
        store->putBytes("big", values["big"]);
        flush(*store);
        const std::optional<FileSizeLimit> limit =
            key == "fresh" ? std::make_optional<FileSizeLimit>(readFile(store->dataFilePath()).size()) : std::nullopt;
        if (key == "fresh") {
            store->putBytes("fresh", values["fresh"]); // held in memory: its write fails
            flush(*store);
        }
        const StoredValueSource source = store->valueSource(key);
        QCOMPARE(source.isInFile(), key == "big");
        if (compactFirst) {
            for (int i = 0; i <= 61; ++i)
                store->put("churn", QString::number(i));
            QCOMPARE(store->deadFrames(), 0);
            flush(*store);
        }
        QString error;
        const std::optional<QByteArray> read = std::async(std::launch::async, [&] { return source.read(&error); }).get();
        QCOMPARE(read.has_value(), readable);
        if (readable)
            QCOMPARE(*read, values.value(key));
        else
            QVERIFY2(error.contains("\"big\"") && error.contains("replaced"), qPrintable(error));
        QCOMPARE(store->valueBytes(key), values.value(key));
    }

    // Someone else changes the file while the store is open: a large value read from it then gives a clear
    // error and an empty value, never other bytes; the small values in memory are unharmed.
    void aFileChangedUnderTheStoreGivesAnError_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("cut inside the value") << 0;
        QTest::newRow("emptied") << 1;
        QTest::newRow("a value byte changed") << 2;
        QTest::newRow("another frame of the same size in its place") << 3;
    }

    void aFileChangedUnderTheStoreGivesAnError()
    {
        QFETCH(int, change);
        QTemporaryDir dir;
        const QByteArray big = largeValue(1);
        auto store = openStore(dir.path());
        store->put("a", "hello");
        store->putBytes("big", big);
        flush(*store);
        const QByteArray good = readFile(store->dataFilePath());
        QByteArray changed = good;
        const qsizetype valueAt = kHelloFrame.size() + 14;
        switch (change) {
        case 0: changed.truncate(valueAt + 100); break;
        case 1: changed.clear(); break;
        case 2: changed[valueAt + 500] = char(changed.at(valueAt + 500) ^ 0x20); break;
        case 3: changed = kHelloFrame + store_frame::encode("bug", largeValue(9)); break;
        }
        QFile file(store->dataFilePath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(0));
        file.write(changed);
        file.close();

        QString error;
        QCOMPARE(store->valueBytes("big", &error), QByteArray());
        QVERIFY2(error.contains("\"big\"") && error.contains("under the program"), qPrintable(error));
        QCOMPARE(store->value("big"), QString());
        QCOMPARE(store->value("a"), QStringLiteral("hello"));
        store->putBytes("big", largeValue(2)); // a new value replaces the lost one
        flush(*store);
        QCOMPARE(store->valueBytes("big"), largeValue(2));
    }

    void compactsOnlyPastTheThreshold()
    {
        QTemporaryDir dir;
        auto store = openStore(dir.path());
        // 400 live keys: dead / live must exceed 0.15, i.e. 61 dead frames is not enough, 61 > 60 is.
        for (int i = 0; i < 400; ++i)
            store->put(QStringLiteral("key-%1").arg(i), QStringLiteral("v%1").arg(i));
        for (int i = 0; i < 60; ++i)
            store->put(QStringLiteral("key-%1").arg(i), QStringLiteral("w%1").arg(i));
        QCOMPARE(store->deadFrames(), 60);
        store->put("key-60", "w60"); // 61 dead, 61/400 = 0.1525
        QCOMPARE(store->deadFrames(), 0);
        flush(*store);

        QByteArray expected;
        for (int i = 61; i < 400; ++i)
            expected += store_frame::encode(QStringLiteral("key-%1").arg(i).toUtf8(), QStringLiteral("v%1").arg(i).toUtf8());
        for (int i = 0; i <= 60; ++i) // compaction keeps the order of the latest frames
            expected += store_frame::encode(QStringLiteral("key-%1").arg(i).toUtf8(), QStringLiteral("w%1").arg(i).toUtf8());
        QCOMPARE(readFile(store->dataFilePath()), expected);
        QVERIFY(!QFile::exists(dir.filePath("box.storec")));

        store->put("after", "compaction");
        flush(*store);
        store.reset();
        auto reopened = openStore(dir.path());
        QCOMPARE(reopened->size(), 401);
        QCOMPARE(reopened->value("key-0"), QStringLiteral("w0"));
        QCOMPARE(reopened->value("after"), QStringLiteral("compaction"));
    }

    void manyLiveKeysKeepDeadFramesBelowTheRatio()
    {
        QTemporaryDir dir;
        auto store = openStore(dir.path());
        for (int i = 0; i < 1000; ++i)
            store->put(QStringLiteral("k%1").arg(i), "x");
        for (int i = 0; i < 150; ++i) // 150 / 1000 = 0.15: not above the ratio
            store->put(QStringLiteral("k%1").arg(i), "y");
        QCOMPARE(store->deadFrames(), 150);
    }

    void interruptedCompactionIsResolved()
    {
        QTemporaryDir dir;
        // The data file still exists: the compaction had not finished, its file goes.
        writeFile(dir.filePath("box.store"), kHelloFrame);
        writeFile(dir.filePath("box.storec"), kWorldFrame.left(10));
        {
            auto store = openStore(dir.path());
            QCOMPARE(store->value("a"), QStringLiteral("hello"));
            QVERIFY(!QFile::exists(dir.filePath("box.storec")));
        }
        // Only the compaction file exists: it becomes the data file.
        QFile::remove(dir.filePath("box.store"));
        writeFile(dir.filePath("box.storec"), kWorldFrame);
        auto store = openStore(dir.path());
        QCOMPARE(store->value("a"), QStringLiteral("wörld"));
        QVERIFY(QFile::exists(dir.filePath("box.store")));
        QVERIFY(!QFile::exists(dir.filePath("box.storec")));
    }

    void namesCannotLeaveTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fileBase");
        QTest::newRow("plain") << "mirelo-Abc_12" << "mirelo-abc_12";
        QTest::newRow("parent") << "../x" << "%2e%2e%2fx";
        QTest::newRow("dot-dot") << ".." << "%2e%2e";
        QTest::newRow("slash") << "a/b" << "a%2fb";
        QTest::newRow("backslash") << "a\\b" << "a%5cb";
        QTest::newRow("nul") << QString::fromUtf8("a\0b", 3) << "a%00b";
        QTest::newRow("percent") << "50%" << "50%25";
        QTest::newRow("non-ascii") << QStringLiteral("Émile") << "%c3%a9mile";
    }

    void namesCannotLeaveTheFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, fileBase);
        QCOMPARE(store_name::fileBaseName(name), fileBase);

        QTemporaryDir dir;
        auto store = openStore(dir.filePath("inner"), name);
        QVERIFY(store);
        store->put("k", "v");
        flush(*store);
        QCOMPARE(store->dataFilePath(), dir.filePath("inner/" + fileBase + ".store"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void lockIsHeldWhileOpenAndRemovedOnClose()
    {
        QTemporaryDir dir;
        auto store = openStore(dir.path());
        QVERIFY(QFile::exists(dir.filePath("box.lock")));
        auto second = KeyValueStore::open(dir.path(), "BOX");
        QVERIFY(!second.store);
        QVERIFY2(second.error.contains("in use"), qPrintable(second.error));
        store.reset();
        QVERIFY(!QFile::exists(dir.filePath("box.lock")));
        QVERIFY(openStore(dir.path()));
    }

    void clearEmptiesMemoryAndFile()
    {
        QTemporaryDir dir;
        auto store = openStore(dir.path());
        store->put("a", "1");
        store->put("b", "2");
        store->clear();
        QCOMPARE(store->size(), 0);
        QCOMPARE(store->value("a"), QString());
        flush(*store);
        QCOMPARE(readFile(store->dataFilePath()).size(), 0);
        store->put("c", "3");
        store.reset();
        auto reopened = openStore(dir.path());
        QCOMPARE(reopened->keys(), QStringList{"c"});
    }

    void overlongKeyIsRefused()
    {
        QTemporaryDir dir;
        auto store = openStore(dir.path());
        QVERIFY(!store->put(QString(256, 'k'), "v"));
        QVERIFY(store->put(QString(255, 'k'), "v"));
        QCOMPARE(store->size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestKeyValueStore)
#include "tst_key_value_store.moc"
