/*
 * Tests StorageRepository as the program builds it, through Fixture: a KeyValueStores collection
 * set up on a data folder, plus a ValueProtector whose key lives in a separate key file, with
 * initCoreStorage awaited by bounded::waitFor. Tests save values, wait for the core and data hives
 * to flush, and then search the raw store files, so protected keys must be absent in plain text
 * while unprotected ones stay readable. A second Fixture on the same folders shows values survive
 * a restart, and a different key file makes protected values read empty. Other tests cover the
 * kind-to-list table, per-playlist stores that stay open, and clearing the core store.
 */
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "repositories/storage/user_marks.h"

#include "test_folders.h"
#include "wait.h"

#include <QCoroTask>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

namespace {

// An unreadable or missing file gives an empty array, so later contains() checks find nothing and
// size() reads 0.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A repository over its own folder, as the program builds it at start-up.
struct Fixture {
    // stores is declared before storage, so it already exists when storage takes it; init then
    // points it at dataDir before the core store is started, and ok keeps what bounded::waitFor
    // returned for that start.
    explicit Fixture(const QString &dataDir, const QString &keyFile)
        : storage(stores, std::make_unique<ValueProtector>(keyFile))
    {
        stores.init(dataDir);
        ok = bounded::waitFor(storage.initCoreStorage());
    }
    KeyValueStores stores;
    StorageRepository storage;
    bool ok = false;
};

} // namespace

class TestStorageRepository : public QObject {
    Q_OBJECT

private slots:
    void protectedKeysAreEncryptedAtRest()
    {
        TestFolders folders;
        const QString data = folders.path("data/localData");
        const QString keyFile = folders.path("config/mirelo/protection.key");
        const QString pin = QStringLiteral("8391");
        // The playlist URL carries a credential ("s3cr3t") that must not reach either store file
        // in plain text.
        const QString playlists = QStringLiteral("[{\"id\":\"7\",\"url\":\"http://p.example/get.php?username=al&password=s3cr3t\"}]");
        {
            // The inner scope destroys the first Fixture, so its stores are released before the
            // files are read and reopened below.
            Fixture f(data, keyFile);
            QVERIFY2(f.ok, qPrintable(f.storage.lastError()));
            f.storage.saveCoreData(store_keys::lockCode, pin);
            f.storage.saveCoreData(store_keys::playlists, playlists);
            // theme is the control value: it must appear in plain text, which shows the file was
            // written and that only some keys are protected.
            f.storage.saveCoreData(store_keys::theme, QStringLiteral("plain-theme.png"));
            QCOMPARE(f.storage.getCoreData(store_keys::lockCode), pin);
            QVERIFY(bounded::waitFor(f.storage.initDataStroage("7")));
            f.storage.saveStringData(store_keys::savedM3uData, QStringLiteral("\"#EXTM3U password=s3cr3t\""));
            // Both hives are flushed before the scope ends, so the byte checks see everything that
            // was saved.
            f.storage.coreHive()->flushed().waitForFinished();
            f.storage.dataHive()->flushed().waitForFinished();
        }
        // The core store is hive-mirelo-box.store, and playlist "7" has its own file,
        // mirelo-7.store.
        const QByteArray core = fileBytes(data + "/hive-mirelo-box.store");
        QVERIFY(core.contains("plain-theme.png"));
        QVERIFY(!core.contains("8391"));
        QVERIFY(!core.contains("s3cr3t"));
        QVERIFY(!fileBytes(data + "/mirelo-7.store").contains("s3cr3t"));

        // The key lives outside the data folder, readable by the user alone.
        QVERIFY(QFile::exists(keyFile));
        // Keeping the key outside the data folder means copying the store files alone does not
        // carry the key with them.
        QVERIFY(!keyFile.startsWith(data));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(keyFile).constData(), &st), 0);
        // Masking with 0777 keeps only the permission bits; 0600 is read and write for the owner,
        // nothing for group or others.
        QCOMPARE(st.st_mode & 0777, 0600u);

        // Reopening with the same key file must decrypt both protected values back to what was
        // saved.
        Fixture again(data, keyFile);
        QVERIFY2(again.ok, qPrintable(again.storage.lastError()));
        QCOMPARE(again.storage.getCoreData(store_keys::lockCode), pin);
        QCOMPARE(again.storage.getCoreData(store_keys::playlists), playlists);
    }

    // A protected value large enough to be read from the file on demand is stored encrypted and comes back
    // decrypted on every read, in this run and the next.
    void largeProtectedValueIsDecryptedOnRead()
    {
        TestFolders folders;
        const QString data = folders.path("data/localData");
        const QString keyFile = folders.path("config/mirelo/protection.key");
        QString playlist = QStringLiteral("\"#EXTM3U\\n");
        // Lines are appended until the text is at least three times KeyValueStore::kLargeValue;
        // each line has the secret and a two-byte é, so the UTF-8 size exceeds the QString size.
        // The \\n pairs are a backslash and n, not newlines.
        for (int i = 0; playlist.size() < 3 * KeyValueStore::kLargeValue; ++i)
            playlist += QStringLiteral("#EXTINF:-1,Kanal %1 é\\nhttp://p.example/u/s3cr3t/%1.ts\\n").arg(i);
        playlist += QLatin1Char('"');
        {
            Fixture f(data, keyFile);
            QVERIFY2(f.ok, qPrintable(f.storage.lastError()));
            QVERIFY(bounded::waitFor(f.storage.initDataStroage("7")));
            f.storage.saveStringData(store_keys::savedM3uData, playlist);
            QCOMPARE(f.storage.getStringData(store_keys::savedM3uData), playlist);
            f.storage.dataHive()->flushed().waitForFinished();
            // After the flush the value is no longer held in memory, so the next reads take the
            // file-backed path and must still decrypt.
            QVERIFY(!f.storage.dataHive()->isInMemory(store_keys::savedM3uData));
            QCOMPARE(f.storage.getStringData(store_keys::savedM3uData), playlist);
            // getStringBytes must give the decrypted UTF-8 bytes, not the protected text.
            QCOMPARE(f.storage.getStringBytes(store_keys::savedM3uData), playlist.toUtf8());
        }
        QVERIFY(!fileBytes(data + "/mirelo-7.store").contains("s3cr3t"));
        Fixture again(data, keyFile);
        QVERIFY(bounded::waitFor(again.storage.initDataStroage("7")));
        QCOMPARE(again.storage.getStringData(store_keys::savedM3uData), playlist);
    }

    // Protected values are decoded and decrypted in their own bytes: every length (each Base64 tail), the
    // padding left off, and damage anywhere in the text.
    void protectedValuesOfEveryLengthComeBack()
    {
        TestFolders folders;
        ValueProtector protector(folders.path("key"));
        QVERIFY(bounded::waitFor(protector.loadKey()));
        // Lengths 0 to 69 make the sealed byte count hit every remainder modulo 3, so every Base64
        // ending, with zero, one or two padding characters, is tried.
        for (int length = 0; length < 70; ++length) {
            // length / 2 é characters followed by length - length / 2 x characters; for example,
            // length 5 gives "ééxxx", 5 characters and 7 UTF-8 bytes.
            const QString plain = QString(length, QChar(u'é')).left(length / 2) + QString(length - length / 2, u'x');
            const QString sealed = protector.protect(plain);
            QCOMPARE(protector.unprotect(sealed), std::optional<QString>(plain));
            QCOMPARE(protector.unprotectBytes(sealed.toUtf8()), std::optional<QByteArray>(plain.toUtf8()));
            QString unpadded = sealed;
            // Dropping every trailing '=' checks that the padding is optional on read.
            while (unpadded.endsWith(u'='))
                unpadded.chop(1);
            QCOMPARE(protector.unprotect(unpadded), std::optional<QString>(plain));
            // Swapping A and B keeps the text valid Base64, so that rejection cannot come from
            // decoding alone; '*' is outside the Base64 alphabet and must be refused on the byte
            // path too.
            for (const qsizetype at : {qsizetype(20), sealed.size() / 2}) {
                QString damaged = sealed;
                damaged[at] = damaged[at] == u'A' ? u'B' : u'A';
                QCOMPARE(protector.unprotect(damaged), std::nullopt);
                damaged[at] = u'*';
                QCOMPARE(protector.unprotectBytes(damaged.toUtf8()), std::nullopt);
            }
        }
    }

    void plainValueFromAnEarlierInstallationIsReadThenProtected()
    {
        TestFolders folders;
        const QString data = folders.path("data/localData");
        {
            // The value is written straight into the store without the protector, as an earlier
            // installation left it; the scope closes the store before Fixture opens it.
            auto legacy = KeyValueStore::open(data, store_keys::coreStore);
            legacy.store->put(store_keys::lockCode, "1234");
        }
        Fixture f(data, folders.path("key"));
        QCOMPARE(f.storage.getCoreData(store_keys::lockCode), QStringLiteral("1234"));
        // Reading does not rewrite the value: it stays in plain form until it is saved again.
        QVERIFY(!ValueProtector::isProtected(f.storage.coreHive()->value(store_keys::lockCode)));
        f.storage.saveCoreData(store_keys::lockCode, "1234");
        // Saving the same value stores it in protected form, and it still reads back as "1234".
        QVERIFY(ValueProtector::isProtected(f.storage.coreHive()->value(store_keys::lockCode)));
        QCOMPARE(f.storage.getCoreData(store_keys::lockCode), QStringLiteral("1234"));
    }

    void undecryptableValueReadsEmpty()
    {
        TestFolders folders;
        const QString data = folders.path("data/localData");
        {
            Fixture f(data, folders.path("first.key"));
            f.storage.saveCoreData(store_keys::lockCode, "5555");
            f.storage.saveCoreData(store_keys::languageCode, "de");
        }
        // QTest also fails the test if no warning matching this pattern is logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be decrypted"));
        // A different key file brings a new key, so the values saved under first.key cannot be
        // decrypted.
        Fixture lostKey(data, folders.path("second.key"));
        QCOMPARE(lostKey.storage.getCoreData(store_keys::lockCode), QString());
        // Unprotected keys are unaffected by the lost key.
        QCOMPARE(lostKey.storage.getCoreData(store_keys::languageCode), QStringLiteral("de"));
        // Damaged text in the protected form reads empty as well.
        lostKey.storage.coreHive()->put(store_keys::playlists, "mirelo-sealed:v1:!!not-base64!!");
        // A value in the protected form whose text is damaged reads as an empty string, not as its
        // raw text.
        QCOMPARE(lostKey.storage.getCoreData(store_keys::playlists), QString());
    }

    // Each row gives the favourite and watched keys for one kind; an empty key means the kind has
    // no such list, and hasLockedList marks the kinds that share the locked list.
    void listsFollowTheKindTable_data()
    {
        QTest::addColumn<ContentsType>("kind");
        QTest::addColumn<QString>("favoriteKey");
        QTest::addColumn<QString>("watchedKey");
        QTest::addColumn<bool>("hasLockedList");
        QTest::newRow("movie") << ContentsType::movie << store_keys::favoriteMovies << store_keys::watchedMovies << true;
        QTest::newRow("series") << ContentsType::series << store_keys::favoriteSeries << store_keys::watchedSeries << true;
        QTest::newRow("episod") << ContentsType::episod << store_keys::favoriteEpisods << store_keys::watchedEpisods << false;
        QTest::newRow("channel") << ContentsType::channel << store_keys::favoriteChannels << store_keys::watchedChannels << true;
        QTest::newRow("program") << ContentsType::program << QString() << QString() << false;
        QTest::newRow("m3u") << ContentsType::m3u << QString() << QString() << false;
    }

    void listsFollowTheKindTable()
    {
        QFETCH(ContentsType, kind);
        QFETCH(QString, favoriteKey);
        QFETCH(QString, watchedKey);
        QFETCH(bool, hasLockedList);
        TestFolders folders;
        Fixture f(folders.path("data"), folders.path("key"));
        QVERIFY(bounded::waitFor(f.storage.initDataStroage("p1")));
        // Before anything is saved, the list for every kind is empty.
        QCOMPARE(f.storage.marks().liked(kind), QStringList());
        // Each list holds its own key name plus ",x", so the list read back shows which key was
        // used: key K yields {K, "x"}.
        for (const QString &key : {store_keys::favoriteMovies, store_keys::favoriteSeries, store_keys::favoriteEpisods,
                                   store_keys::favoriteChannels, store_keys::watchedMovies, store_keys::watchedSeries,
                                   store_keys::watchedEpisods, store_keys::watchedChannels})
            f.storage.saveStringData(key, key + ",x");
        // The four comma-separated parts, two of them empty, are returned as they are, empties
        // included.
        f.storage.saveStringData(store_keys::lockedChannels, "12,,7,");
        const QStringList favorites = favoriteKey.isEmpty() ? QStringList() : QStringList{favoriteKey, "x"};
        const QStringList watched = watchedKey.isEmpty() ? QStringList() : QStringList{watchedKey, "x"};
        QCOMPARE(f.storage.marks().liked(kind), favorites);
        QCOMPARE(f.storage.marks().watched(kind), watched);
        // One locked list for movies, series and channels; empty entries match no identifier.
        const QStringList locked = f.storage.getLockedCategories(kind);
        const QStringList expectedLocked = hasLockedList ? QStringList{"12", "", "7", ""} : QStringList();
        QCOMPARE(locked, expectedLocked);
    }

    void playlistStoresOpenOnceAndStayOpen()
    {
        TestFolders folders;
        Fixture f(folders.path("data"), folders.path("key"));
        // setBoxName turns a playlist id into its store name, here "42" into "mirelo-42".
        QCOMPARE(StorageRepository::setBoxName("42"), QStringLiteral("mirelo-42"));
        QVERIFY(bounded::waitFor(f.storage.initDataStroage("42")));
        KeyValueStore *first = f.storage.dataHive();
        f.storage.saveStringData(store_keys::favoriteMovies, "9");
        QVERIFY(bounded::waitFor(f.storage.initDataStroage("43")));
        // Playlist 43 has its own store, so the favourite saved under 42 is not visible there.
        QCOMPARE(f.storage.getStringData(store_keys::favoriteMovies), QString());
        QVERIFY(bounded::waitFor(f.storage.initDataStroage("42")));
        QCOMPARE(f.storage.dataHive(), first); // the open store, not a second copy
        QCOMPARE(f.storage.getStringData(store_keys::favoriteMovies), QStringLiteral("9"));
        // find returns the store opened for 43, which stays open after switching back to 42.
        QVERIFY(f.stores.find("mirelo-43")); // the previous selection's store is not closed
    }

    void clearCoreDataEmptiesTheCoreStore()
    {
        TestFolders folders;
        const QString data = folders.path("data");
        {
            Fixture f(data, folders.path("key"));
            f.storage.saveCoreData(store_keys::windowsDeviceId, "WINDOWS-1");
            f.storage.saveCoreData(store_keys::lockCode, "1111");
            // clearCoreData must empty both the in-memory values and the core file, which is left
            // at zero bytes.
            bounded::waitFor(f.storage.clearCoreData());
            QCOMPARE(f.storage.getCoreData(store_keys::windowsDeviceId), QString());
            QCOMPARE(fileBytes(data + "/hive-mirelo-box.store").size(), 0);
        }
        Fixture again(data, folders.path("key"));
        // A restart over the cleared file finds no entries.
        QCOMPARE(again.storage.coreHive()->size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestStorageRepository)
#include "tst_storage_repository.moc"
