/*
 * Tests the word tables and the choice of language. The portal's language files must hold every
 * key in word_keys.txt, and most of their words must be translated. Every key the QML and C++
 * sources look up must be listed there. language_step, LocalizationBloc and UtilRepository must
 * pick, store and apply a language. The Store helper gives each test its own storage folder and
 * first empties appValues() and LanguageStrings::data(), which are reached without any object, so
 * one test's language cannot carry into the next. Entries built by language() hold a text word and
 * a number word, so tests can check that only texts reach the table.
 */
#include "blocs/localization/localization_bloc.h"
#include "repositories/data_encode/data_encode_repository.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "repositories/util/language_step.h"
#include "repositories/util/util_repository.h"
#include "shared/config/app_values.h"
#include "shared/utils/language_strings.h"

#include "test_folders.h"
#include "wait.h"

#include <QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

QJsonObject language(const QString &code, const QString &liveTv)
{
    // The name is the code in upper case. The numeric "number" word is there to show that non-text
    // words are left out of the table.
    return QJsonObject{
        {"code", code}, {"name", code.toUpper()}, {"words", QJsonObject{{"live_tv", liveTv}, {"number", 5}}}};
}

// A fresh core store in a folder of its own, with empty app-wide values and word table.
struct Store {
    // The ValueProtector key file lives in the same temporary folders as the data, so nothing is
    // shared with other tests or with real installations.
    Store() : storage(stores, std::make_unique<ValueProtector>(folders.path("key")))
    {
        appValues() = AppValues{};
        LanguageStrings::data().clear();
        QDir().mkpath(folders.path("data"));
        stores.init(folders.path("data"));
        // ok tells whether core storage finished initialising within the bounded wait. Tests that
        // go on to use storage check it first.
        ok = bounded::waitFor(storage.initCoreStorage());
    }
    TestFolders folders;
    KeyValueStores stores;
    StorageRepository storage;
    bool ok = false;
};

// A missing or unreadable file yields an empty object, so the comparisons that follow fail instead
// of crashing.
QJsonObject readJsonFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

class TestLocalization : public QObject {
    Q_OBJECT

private slots:
    void portalWordTablesCoverEveryKey()
    {
        QFile keyFile(testDataPath("portal/word_keys.txt"));
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        QStringList keys = QString::fromUtf8(keyFile.readAll()).split('\n', Qt::SkipEmptyParts);
        // QJsonObject::keys() returns keys sorted. Sorting the list lets one comparison demand
        // exactly the same keys, none missing and none extra.
        keys.sort();

        const QJsonObject english = readJsonFile(QStringLiteral(PORTAL_LANGUAGES_DIR "/en.json"));
        for (const QString &code : {"en", "de", "fr", "es"}) {
            const QJsonObject table = readJsonFile(QStringLiteral(PORTAL_LANGUAGES_DIR "/%1.json").arg(code));
            QCOMPARE(table.value("code").toString(), code);
            QVERIFY(!table.value("name").toString().isEmpty());
            const QJsonObject words = table.value("words").toObject();
            QStringList present = words.keys();
            QCOMPARE(present, keys);
            int translated = 0;
            for (const QString &key : keys) {
                QVERIFY2(!words.value(key).toString().isEmpty(), qPrintable(code + ": " + key));
                // Each word that differs from the English one adds 1. For English itself the count
                // stays 0, which is why the threshold below skips it.
                translated += words.value(key) != english.value("words").toObject().value(key);
            }
            if (code != QLatin1String("en"))
                QVERIFY2(translated > 55, qPrintable(code)); // a few words are the same in every language
        }
        // English is the program's own default texts.
        const QJsonObject words = english.value("words").toObject();
        // Spot checks pin English to the program's own default texts, including ones whose key and
        // text differ, such as "xd" and "new_password".
        QCOMPARE(words.value("ok").toString(), QStringLiteral("OK"));
        QCOMPARE(words.value("all").toString(), QStringLiteral("ALL"));
        QCOMPARE(words.value("xd").toString(), QStringLiteral("XC"));
        QCOMPARE(words.value("new_password").toString(), QStringLiteral("Password"));
        QCOMPARE(words.value("password_confirm_is_required").toString(),
                 QStringLiteral("PIN code is required"));
    }

    // A word the screens ask for but the list misses would stay English in every language, unnoticed.
    void everyWordTheScreensAskForIsListed()
    {
        QFile keyFile(testDataPath("portal/word_keys.txt"));
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        const QStringList listed = QString::fromUtf8(keyFile.readAll()).split('\n', Qt::SkipEmptyParts);

        // A lookup by name in QML or C++, and the tables of key and default text that screens keep.
        // (Written without raw strings, which moc misreads.)
        const QRegularExpression lookup(QStringLiteral(
            "(?:Ui\\.text\\(|Util\\.words\\[|getText\\(QStringLiteral\\(|LanguageStrings::data\\(\\)\\.value\\(QStringLiteral\\()\"([a-z0-9_]+)\""
            "|\\{\\s*(?:provider:\\s*\\w+,\\s*)?key:\\s*\"([a-z0-9_]+)\",\\s*title:|\\[\\s*\"([a-z0-9_]+)\",\\s*\""));
        // QMap keeps keys sorted and unique, so the failure message names each missing key once,
        // together with the last file found asking for it.
        QMap<QString, QString> missing; // key → a file that asks for it
        int found = 0;
        QDirIterator files(QStringLiteral(MIRELO_SOURCE_DIR),
                           {QStringLiteral("*.qml"), QStringLiteral("*.cpp")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            for (auto match = lookup.globalMatch(text); match.hasNext();) {
                const auto m = match.next();
                // Each alternative of the pattern has its own group. Only one group takes part in
                // a match and the others capture empty strings, so joining all three gives the
                // key. For example, Ui.text("live_tv" gives live_tv.
                const QString key = m.captured(1) + m.captured(2) + m.captured(3);
                ++found;
                if (!listed.contains(key))
                    missing.insert(key, QFileInfo(file).fileName());
            }
        }
        QVERIFY(found > 50); // the patterns still find the screens' lookups
        QStringList named;
        for (auto it = missing.cbegin(); it != missing.cend(); ++it)
            named << it.key() + QStringLiteral(" (") + it.value() + QLatin1Char(')');
        // The message lists every missing key with its file, e.g. "foo (Main.qml)", so one run
        // shows them all.
        QVERIFY2(missing.isEmpty(), qPrintable(named.join(QStringLiteral(", "))));
    }

    void startupLanguageStep_data()
    {
        QTest::addColumn<QString>("storedCode");
        QTest::addColumn<QJsonArray>("languages");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("languageCode");
        QTest::addColumn<QString>("savedCode");
        QTest::addColumn<QString>("liveTv");

        const QJsonArray enFr{language("en", "Live TV"), language("fr", "TV en direct")};
        QTest::newRow("nothing stored") << "" << enFr << true << "en"
                                        << "en"
                                        << "Live TV";
        // "FR" matches fr regardless of case, so French is applied as "fr", while the stored code
        // stays "FR" as it was saved.
        QTest::newRow("stored code in another case") << "FR" << enFr << true << "fr"
                                                     << "FR"
                                                     << "TV en direct";
        // An unknown code falls back to English and the stored code is overwritten with "en".
        QTest::newRow("stored code unknown") << "xx" << enFr << true << "en"
                                             << "en"
                                             << "Live TV";
        // With no English to fall back on, apply reports false and the code still reads "en". The
        // lookup falls to its default "?", so the word planted before apply does not survive.
        QTest::newRow("no English, none stored")
            << "" << QJsonArray{language("fr", "TV en direct")} << false << "en"
            << "en"
            << "?";
        QTest::newRow("no English, stored one present")
            << "fr" << QJsonArray{language("fr", "TV en direct")} << true << "fr"
            << "fr"
            << "TV en direct";
        // Entries that are not objects are passed over. The stored list afterwards holds only
        // objects, as the loop at the end of the test checks.
        QTest::newRow("entries that are not objects")
            << "" << QJsonArray{5, "en", language("en", "Live TV")} << true << "en"
            << "en"
            << "Live TV";
    }

    void startupLanguageStep()
    {
        QFETCH(QString, storedCode);
        QFETCH(QJsonArray, languages);
        Store store;
        QVERIFY(store.ok);
        store.storage.saveCoreData(store_keys::languageCode, storedCode);
        // A word planted before apply shows whether apply replaces the table or leaves old words
        // behind.
        LanguageStrings::data().insert("live_tv", "left over");

        // QTEST compares the value with the named column of the current data row.
        QTEST(language_step::apply(store.storage, languages), "ok");
        QTEST(appValues().languageCode, "languageCode");
        QTEST(store.storage.getCoreData(store_keys::languageCode), "savedCode");
        DataEncodeRepository encoder;
        QTEST(UtilRepository(store.storage, encoder).getText("live_tv", "?"), "liveTv");
        QVERIFY(!LanguageStrings::data().contains("number")); // only texts make it into the table

        // The list apply stored must read back as a JSON array.
        const auto stored = language_step::stored(store.storage);
        QVERIFY(stored);
        for (const QJsonValue &entry : *stored)
            QVERIFY(entry.isObject());
    }

    void selectingALanguage()
    {
        Store store;
        const QJsonArray languages{language("en", "Live TV"), language("de", "Live-TV")};
        QVERIFY(language_step::apply(store.storage, languages));
        LocalizationBloc bloc(store.storage);
        QSignalSpy published(&bloc, &LocalizationBloc::stateChanged);

        // Selecting the language already in use publishes no state at all.
        bounded::waitFor(bloc.add(SelectLanguage{"en"})); // already in use
        QCOMPARE(published.count(), 0);

        bounded::waitFor(bloc.add(SelectLanguage{"de"}));
        // A change publishes two states: SELECT first, then SELECTED with the new code.
        QCOMPARE(published.count(), 2);
        QCOMPARE(published.at(0).at(0).value<LocalizationState>().status, LocalizationProcessStatus::SELECT);
        QCOMPARE(published.at(1).at(0).value<LocalizationState>(),
                 (LocalizationState{LocalizationProcessStatus::SELECTED, "de"}));
        QCOMPARE(appValues().languageCode, QStringLiteral("de"));
        QCOMPARE(store.storage.getCoreData(store_keys::languageCode), QStringLiteral("de"));
        QCOMPARE(LanguageStrings::data().value("live_tv"), QStringLiteral("Live-TV"));

        // The code is compared exactly here: "EN" is no language of the list, so nothing changes.
        bounded::waitFor(bloc.add(SelectLanguage{"EN"}));
        // After the refused "EN", the state is SELECT, but selectedCode still names the last
        // language applied.
        QCOMPARE(bloc.state().status, LocalizationProcessStatus::SELECT);
        QCOMPARE(bloc.state().selectedCode, QStringLiteral("de"));
        QCOMPARE(store.storage.getCoreData(store_keys::languageCode), QStringLiteral("de"));

        bounded::waitFor(bloc.add(SelectLanguage{"en"}));
        QCOMPARE(bloc.state(), (LocalizationState{LocalizationProcessStatus::SELECTED, "en"}));
        QCOMPARE(LanguageStrings::data().value("live_tv"), QStringLiteral("Live TV"));
    }

    void damagedStoredLanguagesLeaveTheTableAlone()
    {
        Store store;
        QVERIFY(language_step::apply(store.storage,
                                     QJsonArray{language("en", "Live TV"), language("de", "Live-TV")}));
        // The stored language list is overwritten with text that is not a JSON list, so the bloc
        // cannot find "de" in it.
        store.storage.saveCoreData(store_keys::languages, "{not a list");
        LocalizationBloc bloc(store.storage);
        bounded::waitFor(bloc.add(SelectLanguage{"de"}));
        // The selection stops at SELECT, and the app-wide code, the stored code and the word table
        // all keep English.
        QCOMPARE(bloc.state().status, LocalizationProcessStatus::SELECT);
        QCOMPARE(appValues().languageCode, QStringLiteral("en"));
        QCOMPARE(store.storage.getCoreData(store_keys::languageCode), QStringLiteral("en"));
        QCOMPARE(LanguageStrings::data().value("live_tv"), QStringLiteral("Live TV"));
    }

    void wordLookup()
    {
        Store store;
        DataEncodeRepository encoder;
        UtilRepository util(store.storage, encoder);
        // With no words set, the given default is returned.
        QCOMPARE(util.getText("settings", "Settings"), QStringLiteral("Settings"));
        util.setWords({{"settings", "Einstellungen"}});
        QCOMPARE(util.getText("settings", "Settings"), QStringLiteral("Einstellungen"));
        // A key absent from the words given falls back to its default.
        QCOMPARE(util.getText("save", "Save"), QStringLiteral("Save"));
    }
};

QTEST_GUILESS_MAIN(TestLocalization)
#include "tst_localization.moc"
