/*
 * Drives the parental controls through the real services and a small QML scene. A portal process
 * and a scripted M3U server feed the service registry, the blocs and the context. The scene window
 * offers functions the slots call by name (askPin, openLockForm, openChooser) and counters that
 * show whether a guarded action ran. initTestCase must finish first, since every slot shares its
 * storage, window and services. The stored lock code, which init clears, is the state most slots
 * change. QtTest runs the slots in their declared order, so the slot that stops the portal is
 * declared last.
 */
#include "portal_process.h"
#include "quick_driver.h"
#include "scripted_http_server.h"
#include "test_folders.h"
#include "wait.h"

#include "app/app_blocs.h"
#include "app/app_context.h"
#include "app/service_registration.h"
#include "app/service_registry.h"
#include "repositories/playlist/playlist_repository.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "repositories/util/adult_rules.h"
#include "repositories/util/device_identity.h"
#include "repositories/util/pin_change_check.h"
#include "repositories/util/word_table.h"
#include "shared/config/app_values.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(MireloPlugin)

namespace {

// Every wait in this file is bounded by this, so a scene that never reaches the expected state
// fails instead of hanging.
constexpr auto kWait = std::chrono::seconds(20);

QString text(const QQuickItem *item)
{
    // A null item reads as empty text, so waits can poll items that are not shown yet.
    return item ? item->property("text").toString() : QString();
}

QByteArray readFile(const QString &path)
{
    // A file that cannot be opened gives empty bytes, so the server would answer with an empty
    // catalogue.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The members are destroyed in reverse order of declaration. The window, made from m_engine,
// therefore goes before the engine, the context, the blocs and the servers it uses.
class TestParental : public QObject {
    Q_OBJECT

    TestFolders m_folders;
    PortalProcess m_portal;
    // Serves the M3U catalogue the content is loaded from.
    std::unique_ptr<ScriptedHttpServer> m_m3u;
    std::unique_ptr<AppBlocs> m_blocs;
    std::unique_ptr<AppContext> m_context;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;

    static ServiceRegistry &registry() { return ServiceRegistry::instance(); }
    static StorageRepository &storage() { return registry().get<StorageRepository>(); }
    static WordTable &words() { return registry().get<WordTable>(); }
    // An empty result means no code is stored, and the default code applies.
    QString storedLockCode() const { return storage().getCoreData(store_keys::lockCode); }

    // A new driver over the window for each call. It holds no state between calls.
    QuickDriver driver() const { return QuickDriver(m_window.get()); }
    QQuickItem *find(const QString &name) const { return driver().find(name); }
    // Relies on find() giving null for an item that is not in the scene.
    bool showing(const QString &name) const { return find(name) != nullptr; }

    // Calls a function of the scene's root window by name and returns its value. An invalid
    // argument means the function is called with none. If the call does not go through, the result
    // stays an invalid QVariant.
    QVariant call(const char *function, const QVariant &argument = {})
    {
        QVariant result;
        if (argument.isValid())
            QMetaObject::invokeMethod(m_window.get(), function, Q_RETURN_ARG(QVariant, result),
                                      Q_ARG(QVariant, argument));
        else
            QMetaObject::invokeMethod(m_window.get(), function, Q_RETURN_ARG(QVariant, result));
        return result;
    }
    // Reads one of the scene's integer properties, such as the count of actions run.
    int counter(const char *name) const { return m_window->property(name).toInt(); }

    void type(const QString &field, const QString &chars) { driver().type(find(field), chars); }
    // Return goes to the window and so reaches whichever item has the focus.
    void enter() { QTest::keyClick(m_window.get(), Qt::Key_Return); }
    void click(const QString &name)
    {
        QQuickItem *item = find(name);
        // A missing item fails the test with its name and returns from this helper before any
        // click.
        QVERIFY2(item, qPrintable(name + " is not shown"));
        driver().click(item);
    }

    // The PIN dialog is up and its field has the keyboard focus (given after the first frame).
    void waitForPinDialog()
    {
        // The field is shown first and gets the focus a frame later, so both are waited for before
        // anything is typed.
        QVERIFY(waitUntil([this] { return showing("pinField"); }, kWait));
        QVERIFY(waitUntil([this] { return find("pinField")->hasActiveFocus(); }, kWait));
    }

    void toastShows(const QString &message, qreal width)
    {
        QVERIFY(waitUntil([&] { return text(find("toastText")) == message; }, kWait));
        // The width is compared exactly. Failure toasts here are 400 wide and the success toast is
        // 500.
        QCOMPARE(find("toast")->width(), width);
    }

    // The window's picture, when MIRELO_PARENTAL_SHOTS names a folder to keep it in.
    void shoot(const QString &name)
    {
        const QString folder = qEnvironmentVariable("MIRELO_PARENTAL_SHOTS");
        if (folder.isEmpty())
            return;
        // Every open dialog has run its opening transition.
        QVERIFY(waitUntil(
            [&] {
                // A popup that is visible but not yet opened is still running its opening
                // transition.
                for (QObject *o : m_window->contentItem()->findChildren<QObject *>())
                    if (o->inherits("QQuickPopup") && o->property("visible").toBool() &&
                        !o->property("opened").toBool())
                        return false;
                return true;
            },
            kWait));
        // The picture is saved as the given name plus ".png" in that folder.
        QVERIFY(m_window->grabWindow().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    // Gives the id of the first category whose title matches exactly, or an empty id when none
    // does.
    QString categoryId(const QList<CategoryPtr> &categories, const QString &title) const
    {
        for (const CategoryPtr &c : categories)
            if (c->title == title)
                return c->id;
        return {};
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("mirelo"));
        // The portal runs in its own process with its database in the test's folder.
        QVERIFY(m_portal.start(m_folders.path("portal.sqlite")));
        // The installation asks the test's portal first; the other two bases lead nowhere.
        const QString config = m_folders.path("mirelo.conf");
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[portal]\napiBases=%1,http://127.0.0.1:9/api,http://127.0.0.1:7/api\n")
                       .arg(m_portal.apiBase())
                       .toUtf8());
        file.close();
        // Set before any service is registered, so the registry is built after this configuration
        // exists.
        qputenv("MIRELO_CONFIG", config.toUtf8());

        bounded::waitFor(registerServices(registry()));
        QVERIFY(QDir().mkpath(m_folders.path("data")));
        // The data folder is created first, and the key-value stores are opened in it before
        // storage is set up.
        registry().keyValueStores().init(m_folders.path("data"));
        QVERIFY(bounded::waitFor(storage().initCoreStorage()));
        // Core storage comes first, then the data store for playlist "p1". Both must be ready
        // before the blocs are built.
        QVERIFY(bounded::waitFor(storage().initDataStroage(QStringLiteral("p1"))));
        m_blocs = std::make_unique<AppBlocs>(registry());

        // The start-up request registers the device with the portal (and gives its MAC address).
        bounded::waitFor(registry().get<DeviceIdentity>().getDeviceId());
        // The playlist load must get an answer from the portal. After it, a MAC address is known
        // and no lock code is stored yet.
        QVERIFY(bounded::waitFor(registry().get<PlaylistRepository>().load()).answered);
        QVERIFY(!appValues().macAddress.isEmpty());
        QCOMPARE(storedLockCode(), QString());

        // Answers with status 200, an M3U content type and the catalogue file's bytes.
        m_m3u = std::make_unique<ScriptedHttpServer>(
            QStringLiteral("m3u"), nullptr, ScriptedHttpServer::Mode::Answer, 200, "audio/x-mpegurl",
            readFile(QStringLiteral(PARENTAL_TEST_DIR "/catalogue.m3u")));
        bounded::waitFor(m_blocs->contentBloc().loadContents(
            ProviderAccount::m3u(m_m3u->base() + QStringLiteral("/catalogue.m3u"))));
        // The chooser slot needs movie categories, so loading must have produced some.
        QVERIFY(!m_blocs->contentBloc().state().movieCategories.isEmpty());
        // Reloaded after the content is in, so the locked list matches the loaded categories.
        m_blocs->lockedCategories().reload();

        m_context = std::make_unique<AppContext>(registry());
        // The context is attached before the scene is created, so the scene can see it from its
        // first binding.
        m_context->attachTo(m_engine);
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent scene(&m_engine, QUrl::fromLocalFile(QStringLiteral(PARENTAL_TEST_DIR "/scene.qml")));
        QVERIFY2(scene.isReady(), qPrintable(scene.errorString()));
        // The scene receives the blocs it drives as initial properties, so they are set before its
        // bindings first run.
        QObject *made = scene.createWithInitialProperties({
            {QStringLiteral("contentBloc"), QVariant::fromValue(&m_blocs->contentBloc())},
            {QStringLiteral("episodsBloc"), QVariant::fromValue(&m_blocs->episodsBloc())},
            {QStringLiteral("lockedCategories"), QVariant::fromValue(&m_blocs->lockedCategories())},
        });
        // A root that is not a QQuickWindow casts to null and fails the next check. Otherwise the
        // window is owned here.
        m_window.reset(qobject_cast<QQuickWindow *>(made));
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->requestActivate();
        // The window must be exposed and active, or the simulated keys and clicks would not reach
        // it.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    // Each test starts with no dialog and nothing stored under "lock-code": the default code applies.
    void init()
    {
        // Saving empty text counts as nothing stored, which puts the default code back in force.
        storage().saveCoreData(store_keys::lockCode, QString());
        QVERIFY(waitUntil(
            [this] { return !showing("pinField") && !showing("currentPin") && !showing("lockCategoryList"); },
            kWait));
    }

    void cleanup()
    {
        // A failed test may leave its dialog open.
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
    }

    // The window goes first, while the engine and the services it uses still exist.
    void cleanupTestCase() { m_window.reset(); }

    void adultTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("adult");
        // Matching ignores case and word boundaries, so "maxxxed" is adult. "A dult" is not,
        // because the space breaks the word.
        QTest::newRow("Adult Movies") << "Adult Movies" << true;
        QTest::newRow("XXX Zone") << "XXX Zone" << true;
        QTest::newRow("Best Of Porn") << "Best Of Porn" << true;
        QTest::newRow("xxx inside a word") << "maxxxed" << true;
        QTest::newRow("adult split by a space") << "A dult" << false;
        QTest::newRow("Sports") << "Sports" << false;
    }
    void adultTitles()
    {
        QFETCH(QString, title);
        QFETCH(bool, adult);
        QCOMPARE(adult_rules::isAdult(title), adult);
    }

    // Opening from the adult category itself needs no second PIN; from anywhere else the item's own title or
    // its category's title asks for it.
    void openingAsksPin_data()
    {
        QTest::addColumn<bool>("selectedCategoryAdult");
        QTest::addColumn<bool>("itemAdult");
        QTest::addColumn<bool>("itemCategoryAdult");
        QTest::addColumn<bool>("asks");
        // A PIN is asked when the item's title or its category's title is adult, unless the
        // selected category is itself adult.
        QTest::newRow("plain item, plain category") << false << false << false << false;
        QTest::newRow("adult title under 'all'") << false << true << false << true;
        QTest::newRow("item of an adult category under 'favorites' or a search") << false << false << true << true;
        QTest::newRow("inside the adult category") << true << true << true << false;
    }
    void openingAsksPin()
    {
        QFETCH(bool, selectedCategoryAdult);
        QFETCH(bool, itemAdult);
        QFETCH(bool, itemCategoryAdult);
        QFETCH(bool, asks);
        QCOMPARE(adult_rules::openingAsksPin(selectedCategoryAdult, itemAdult, itemCategoryAdult), asks);
    }

    // With nothing stored the default code opens; a wrong one empties the field and shows the error line;
    // the right one closes the dialog and runs the action once.
    void pinDialogWithDefaultCode()
    {
        // The count is taken before the dialog opens, so the checks below show whether the action
        // ran.
        const int runs = counter("actionRuns");
        QObject *dialog = call("askPin").value<QObject *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("PARENT CONTROL"));
        waitForPinDialog();
        // With the default code in force, the field takes at most four characters.
        QCOMPARE(find("pinField")->property("maximumLength").toInt(), 4);
        QCOMPARE(text(find("pinError")), QString());

        // 1111 is wrong. It empties the field, shows the error line and does not run the action.
        type("pinField", QStringLiteral("1111"));
        enter();
        QVERIFY(
            waitUntil([this] { return text(find("pinError")) == "Please Introduce Correct PIN"; }, kWait));
        QCOMPARE(text(find("pinField")), QString());
        QCOMPARE(counter("actionRuns"), runs);
        shoot(QStringLiteral("pin-dialog"));

        type("pinField", QStringLiteral("2749"));
        // The OK button accepts just as Return does. The right code closes the dialog and runs the
        // action exactly once.
        click(QStringLiteral("pinOk"));
        QVERIFY(waitUntil([this] { return !showing("pinField"); }, kWait));
        QCOMPARE(counter("actionRuns"), runs + 1);
    }

    void pinDialogCancelRunsNothing()
    {
        const int runs = counter("actionRuns");
        call("askPin");
        waitForPinDialog();
        // Cancel runs nothing, even when the right code has been typed.
        type("pinField", QStringLiteral("2749"));
        click(QStringLiteral("pinCancel"));
        QVERIFY(waitUntil([this] { return !showing("pinField"); }, kWait));
        QCOMPARE(counter("actionRuns"), runs);
    }

    // A portal answer's "parent_pin" stored as the lock code replaces the default; a five-character code can
    // be typed in full.
    void pinDialogWithPortalCode()
    {
        // With a five-character code stored, the default 2749 is refused.
        storage().saveCoreData(store_keys::lockCode, QStringLiteral("80516"));
        const int runs = counter("actionRuns");
        call("askPin");
        waitForPinDialog();
        type("pinField", QStringLiteral("2749"));
        enter();
        QVERIFY(waitUntil([this] { return !text(find("pinError")).isEmpty(); }, kWait));
        QCOMPARE(counter("actionRuns"), runs);

        // The field takes five characters now, so the sixth typed character is dropped and the
        // field holds exactly the stored code.
        type("pinField", QStringLiteral("805169"));
        QCOMPARE(text(find("pinField")), QStringLiteral("80516"));
        enter();
        QVERIFY(waitUntil([this] { return !showing("pinField"); }, kWait));
        QCOMPARE(counter("actionRuns"), runs + 1);
    }

    // An adult row asks on every click and taps only after the right PIN; "Sports" taps at once.
    void categoryRowsGuardAdultTitles()
    {
        // The tap counter moves only after the right PIN is given, not when the row is clicked.
        const int adultTaps = counter("adultTaps");
        click(QStringLiteral("adultRow"));
        waitForPinDialog();
        QCOMPARE(counter("adultTaps"), adultTaps);
        type("pinField", QStringLiteral("2749"));
        enter();
        QVERIFY(waitUntil([this, adultTaps] { return counter("adultTaps") == adultTaps + 1; }, kWait));
        QVERIFY(waitUntil([this] { return !showing("pinField"); }, kWait));

        // A second click asks again, since the earlier PIN is not remembered. Cancelling it leaves
        // the count where it was.
        click(QStringLiteral("adultRow"));
        waitForPinDialog();
        click(QStringLiteral("pinCancel"));
        QVERIFY(waitUntil([this] { return !showing("pinField"); }, kWait));
        QCOMPARE(counter("adultTaps"), adultTaps + 1);

        const int sportsTaps = counter("sportsTaps");
        // A row with a plain title taps at once, and no dialog appears.
        click(QStringLiteral("sportsRow"));
        QVERIFY(waitUntil([this, sportsTaps] { return counter("sportsTaps") == sportsTaps + 1; }, kWait));
        QVERIFY(!showing("pinField"));
    }

    // One row per check, in the order they are made: the first failure marks its fields and is told; the
    // dialog stays with the typed text and nothing is stored.
    void changePinChecks_data()
    {
        // invalid holds the pin_change_check field flags the first failing check reports. The
        // stored code the rows are checked against is 2749.
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("newPin");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<int>("invalid");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("defaultText");
        using namespace pin_change_check;
        QTest::newRow("current empty") << ""
                                       << ""
                                       << "" << int(Current) << "current_password_is_required"
                                       << "Please enter your current password";
        QTest::newRow("current wrong") << "1111"
                                       << ""
                                       << "" << int(Current) << "current_password_does_not_match"
                                       << "Current password does not match";
        // With the new PIN empty, only the New field is marked, even though a confirmation is
        // typed.
        QTest::newRow("new empty") << "2749"
                                   << ""
                                   << "12" << int(New) << "new_password_is_required"
                                   << "Please enter a new password";
        // When the confirmation differs, both New and Confirmation are marked.
        QTest::newRow("confirmation differs") << "2749"
                                              << "1234"
                                              << "4321" << int(New | Confirmation) << "password_not_match"
                                              << "Password does not match";
        QTest::newRow("confirmation empty") << "2749"
                                            << "1234"
                                            << "" << int(Confirmation) << "password_confirm_is_required"
                                            << "PIN code is required";
    }
    void changePinChecks()
    {
        QFETCH(QString, current);
        QFETCH(QString, newPin);
        QFETCH(QString, confirmation);
        QFETCH(int, invalid);
        QFETCH(QString, key);
        QFETCH(QString, defaultText);
        using namespace pin_change_check;
        // The checks are first run directly, then the same input goes through the form, and both
        // must agree.
        const pin_change_check::Result result = check(QStringLiteral("2749"), current, newPin, confirmation);
        QCOMPARE(result.invalidFields, invalid);
        QCOMPARE(result.messageKey, key);
        QCOMPARE(result.defaultText, defaultText);

        call("openLockForm");
        QVERIFY(waitUntil([this] { return showing("currentPin"); }, kWait));
        type("currentPin", current);
        type("newPin", newPin);
        type("confirmPin", confirmation);
        click(QStringLiteral("lockOk"));
        // The toast shows the word table's text for the key, or the default text, at the error
        // width.
        toastShows(words().getText(key, defaultText), 400);
        const QQuickItem *toast = find("toast");
        // The toast's bottom edge sits 30 pixels above the window's bottom.
        QCOMPARE(toast->mapToScene(QPointF(0, toast->height())).y(), m_window->height() - 30.0);

        // Exactly the fields flagged in invalid show as not valid.
        QCOMPARE(find("currentPin")->property("valid").toBool(), !(invalid & Current));
        QCOMPARE(find("newPin")->property("valid").toBool(), !(invalid & New));
        QCOMPARE(find("confirmPin")->property("valid").toBool(), !(invalid & Confirmation));
        QCOMPARE(text(find("confirmPin")), confirmation);
        // Only one row takes a picture of the form.
        if (QTest::currentDataTag() == QByteArray("confirmation differs"))
            shoot(QStringLiteral("change-pin-form"));
        // No failed check stores a code.
        QCOMPARE(storedLockCode(), QString());
    }

    // The portal takes the new PIN before it is stored; its next start-up answer carries it back.
    void changePinStoresWhatThePortalTook()
    {
        call("openLockForm");
        QVERIFY(waitUntil([this] { return showing("currentPin"); }, kWait));
        type("currentPin", QStringLiteral("2749"));
        type("newPin", QStringLiteral("1357"));
        type("confirmPin", QStringLiteral("1357"));
        click(QStringLiteral("lockOk"));
        // The form closes only once the change has gone through. Then the success toast appears at
        // width 500 and the new code is stored.
        QVERIFY(waitUntil([this] { return !showing("currentPin"); }, kWait));
        toastShows(words().getText(QStringLiteral("parent_account_password_changed"),
                                  QStringLiteral("Your parent account password changed successfully")),
                   500);
        QCOMPARE(storedLockCode(), QStringLiteral("1357"));

        // The stored code is cleared and the playlist loaded again. The portal's answer restores
        // 1357, which shows the portal kept the new code.
        storage().saveCoreData(store_keys::lockCode, QString());
        QVERIFY(bounded::waitFor(registry().get<PlaylistRepository>().load()).answered);
        QCOMPARE(storedLockCode(), QStringLiteral("1357"));
    }

    // Rows of the kind only; ticks toggle in order; Cancel stores nothing; OK keeps the ids of other kinds;
    // one id ticks the categories of every kind that carry it.
    void chooserOfHiddenCategories()
    {
        const ContentState &state = m_blocs->contentBloc().state();
        const QString kids = categoryId(state.movieCategories, QStringLiteral("Kids"));
        const QString adult = categoryId(state.movieCategories, QStringLiteral("Adult Movies"));
        const QString drama = categoryId(state.seriesCategories, QStringLiteral("Drama"));
        QVERIFY(!kids.isEmpty() && !adult.isEmpty() && !drama.isEmpty());
        // Kids has the same id among the series categories, which is what the series chooser
        // relies on further down.
        QCOMPARE(categoryId(state.seriesCategories, QStringLiteral("Kids")), kids);
        LockedCategories &locked = m_blocs->lockedCategories();
        // Drama is locked first, so the checks can show how ids of another kind are kept.
        locked.lock({drama});
        const auto ticked = [this](const QString &id) {
            return find("lockRow:" + id)->property("ticked").toBool();
        };
        // The locked ids are stored as one comma-joined text.
        const auto stored = [] { return storage().getStringData(store_keys::lockedChannels); };

        call("openChooser", QStringLiteral("movie"));
        QVERIFY(waitUntil([this] { return showing("lockCategoryList"); }, kWait));
        // The movie chooser lists only the two movie categories, and neither "all" nor "favorites"
        // gets a row.
        QCOMPARE(driver().find("lockCategoryList")->property("count").toInt(), 2);
        QVERIFY(!showing("lockRow:all") && !showing("lockRow:favorites"));
        click("lockRow:" + kids);
        click("lockRow:" + adult);
        // A second click on Kids removes its tick, leaving only Adult ticked.
        click("lockRow:" + kids);
        QVERIFY(!ticked(kids));
        QVERIFY(ticked(adult));
        click(QStringLiteral("lockListCancel"));
        QVERIFY(waitUntil([this] { return !showing("lockCategoryList"); }, kWait));
        // Cancel keeps the stored list as it was, with Drama only.
        QCOMPARE(stored(), drama);

        call("openChooser", QStringLiteral("movie"));
        QVERIFY(waitUntil([this] { return showing("lockCategoryList"); }, kWait));
        // Ticks from the cancelled round are gone when the chooser opens again.
        QVERIFY(!ticked(adult));
        click("lockRow:" + adult);
        click("lockRow:" + kids);
        shoot(QStringLiteral("chooser"));
        click(QStringLiteral("lockListOk"));
        QVERIFY(waitUntil([this] { return !showing("lockCategoryList"); }, kWait));
        // The ids already locked keep their place, and the new ids follow in the order they were
        // ticked.
        QCOMPARE(stored(), QStringList({drama, adult, kids}).join(QLatin1Char(',')));
        QCOMPARE(locked.list(), QStringList({drama, adult, kids}));

        call("openChooser", QStringLiteral("series"));
        QVERIFY(waitUntil([this] { return showing("lockCategoryList"); }, kWait));
        // Kids shows as ticked among the series categories because it shares the id locked from
        // the movie chooser.
        QVERIFY(ticked(kids));
        QVERIFY(ticked(drama));
        click(QStringLiteral("lockListOk"));
        QVERIFY(waitUntil([this] { return !showing("lockCategoryList"); }, kWait));
        // OK without a change stores the same list.
        QCOMPARE(stored(), QStringList({drama, adult, kids}).join(QLatin1Char(',')));
        // Everything is unlocked again for the slots that follow.
        locked.lock({});
    }

    // The box shows the served state's text when created; "episod" feeds the episodes state only.
    void searchBox()
    {
        ContentBloc &content = m_blocs->contentBloc();
        EpisodsBloc &episods = m_blocs->episodsBloc();
        // The content search is set before the box exists, so the box must take its text when it
        // is created.
        bounded::waitFor(content.searchTitle(QStringLiteral("news")));
        m_window->setProperty("searchKind", QStringLiteral("movie"));
        QVERIFY(waitUntil([this] { return showing("searchBox"); }, kWait));
        QCOMPARE(text(find("searchBox")), QStringLiteral("news"));
        QCOMPARE(find("searchBox")->height(), 35.0);
        shoot(QStringLiteral("rows-and-search"));

        m_window->setProperty("searchKind", QString());
        QVERIFY(waitUntil([this] { return !showing("searchBox"); }, kWait));
        m_window->setProperty("searchKind", QStringLiteral("episod"));
        QVERIFY(waitUntil([this] { return showing("searchBox"); }, kWait));
        // For "episod" the box shows and feeds the episodes' search. Typing leaves the content
        // search at "news".
        QCOMPARE(text(find("searchBox")), episods.searchText());
        type("searchBox", QStringLiteral("pilot"));
        QVERIFY(waitUntil([&] { return episods.searchText() == QLatin1String("pilot"); }, kWait));
        QCOMPARE(content.searchText(), QStringLiteral("news"));
        QVERIFY(find("searchBox")->hasActiveFocus());
        enter();
        // Return takes the focus away from the box.
        QVERIFY(!find("searchBox")->hasActiveFocus());
        m_window->setProperty("searchKind", QString());
        // Both the search kind and the content search are cleared.
        bounded::waitFor(content.searchTitle(QString()));
    }

    // Last: the portal goes away. The form says so, stays open and stores nothing.
    void changePinWithThePortalDown()
    {
        // The portal stays down from here on, so no later slot could reach it.
        m_portal.stop();
        call("openLockForm");
        QVERIFY(waitUntil([this] { return showing("currentPin"); }, kWait));
        type("currentPin", QStringLiteral("2749"));
        type("newPin", QStringLiteral("2468"));
        type("confirmPin", QStringLiteral("2468"));
        click(QStringLiteral("lockOk"));
        // The failure toast uses the word table's text or its default text, at width 400.
        toastShows(words().getText(QStringLiteral("parent_account_password_not_changed"),
                                  QStringLiteral("The PIN could not be changed. Please try again.")),
                   400);
        QVERIFY(showing("currentPin"));
        // The form stays open with the typed text, and no code is stored.
        QCOMPARE(text(find("newPin")), QStringLiteral("2468"));
        QCOMPARE(storedLockCode(), QString());
    }
};

QTEST_MAIN(TestParental)
#include "tst_parental.moc"
