/*
 * Drives the program's settings screen inside its real window. initTestCase starts a portal and a
 * demo provider, registers two playlists for this device, loads the program, opens the fourth
 * section and routes http links to openUrl. Each test clicks tiles by their settingTile<n> names,
 * types PINs and presses keys through the WindowTest helpers. It then checks dialog sizes and
 * titles and reads values back from the core store and both playlist stores through the registry's
 * StorageRepository. QtTest runs the slots in declaration order on one shared window and shared
 * stores, so clearCache, which empties the stores, comes last; init and cleanup bring the screen
 * back to a bare settings page between tests.
 */
#include "app/navigator.h"
#include "app/service_registry.h"
#include "app/window_setup.h"
#include "blocs/content/content_bloc.h"
#include "blocs/localization/localization_bloc.h"
#include "blocs/parental/locked_categories.h"
#include "blocs/playlist/playlist_bloc.h"
#include "contents/content_list_model.h"
#include "repositories/player/subtitle_size.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "repositories/util/device_identity.h"
#include "repositories/util/parental_lock.h"
#include "setting/setting_controller.h"
#include "setting/subtitle_size_controller.h"
#include "shared/config/app_values.h"

#include "wait.h"
#include "window_test.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(MireloPlugin)
Q_IMPORT_QML_PLUGIN(Mirelo_PlayerPlugin)

namespace {

// Every read and write the tests make on the core and playlist stores goes through this registry
// instance, the same one the program's screens use, so each side sees the other's writes.
StorageRepository &storage()
{
    return ServiceRegistry::instance().get<StorageRepository>();
}

// A null item gives an empty string, so comparing a missing item fails on its value instead of
// crashing.
QString text(const QQuickItem *item)
{
    return item ? item->property("text").toString() : QString();
}

} // namespace

// The Settings section of the real program, in its window under Xvfb, on a device with two playlists that
// the portal hands out: every tile's dialog, the PIN before the tiles that could undo the parental lock, the
// clearings in both playlist stores, the subtitle size and the account page.
class TestSettings : public WindowTest {
    Q_OBJECT

    QStringList m_playlistIds;
    // The language list as stored after start-up; languageDialogHeight overwrites the stored list
    // and writes this back afterwards.
    QString m_languages;
    // URLs that QDesktopServices hands to openUrl once this object is the http handler;
    // userAccount clears it before clicking the link.
    QList<QUrl> m_opened;

    // Null until the fourth section is shown; init and the waits treat null as "settings page not
    // up".
    QQuickItem *screen() const { return find(QStringLiteral("settingScreen")); }
    // Dereferences screen(), so call it only while the settings screen exists.
    // languageDialogHeight compares it before and after a click to show that no new dialog was
    // made.
    QObject *lastDialog() const { return screen()->property("lastDialog").value<QObject *>(); }
    // Looks for the tileTitle child only inside settingTile<position>; a missing tile or title
    // gives an empty string through text().
    QString tileTitle(int position) const
    {
        return text(
            ui().find(QStringLiteral("tileTitle"), find(QStringLiteral("settingTile%1").arg(position))));
    }

    // Records a failure naming the item instead of clicking null; the helper then returns without
    // clicking.
    void click(const QString &name)
    {
        QQuickItem *item = find(name);
        QVERIFY2(item, qPrintable(name + " is not shown"));
        ui().click(item);
    }
    // Positions follow the order of the title list in tilesAndLayout: 0 is "Parent control", 9 is
    // "Subtitle Settings".
    void clickTile(int position) { click(QStringLiteral("settingTile%1").arg(position)); }

    // Popups are matched by class name among all descendants of the content item and counted while
    // their visible property is true, whether or not they have finished opening.
    QList<QObject *> openDialogs() const
    {
        QList<QObject *> open;
        for (QObject *o : m_window->contentItem()->findChildren<QObject *>())
            if (o->inherits("QQuickPopup") && o->property("visible").toBool())
                open.append(o);
        return open;
    }
    // Failure text for the dialog waits; a popup that is visible but not yet opened is marked as
    // moving.
    QString describeDialogs() const
    {
        QStringList titles;
        for (QObject *dialog : openDialogs())
            titles.append(dialog->property("title").toString() +
                          (dialog->property("opened").toBool() ? QString() : QStringLiteral(" (moving)")));
        return QStringLiteral("open dialogs: ") + titles.join(QStringLiteral(", "));
    }
    // Bounded at ten seconds, so a dialog that never closes fails the test with the list of open
    // dialogs.
    void waitForNoDialog()
    {
        QVERIFY2(waitUntil([this] { return openDialogs().isEmpty(); }, std::chrono::seconds(10)),
                 qPrintable(describeDialogs()));
    }
    // The dialog is up and done with its opening transition.
    bool dialogOpened(QObject *dialog) const { return dialog && dialog->property("opened").toBool(); }

    // Waits for the field to hold active focus, because typed keys go to the focused item; Return
    // then submits the PIN.
    void enterPin(const QString &pin)
    {
        QVERIFY(waitUntil([this] { return find("pinField") && find("pinField")->hasActiveFocus(); }));
        ui().type(find("pinField"), pin);
        key(Qt::Key_Return);
    }

    // Searches only the stores already open, keyed by setBoxName of the playlist id. "<closed>"
    // keeps an unopened store apart from an empty value, so a comparison with QString() fails when
    // the store was never opened.
    QString playlistValue(int playlist, const QString &key) const
    {
        const auto store = storage().stores().find(StorageRepository::setBoxName(m_playlistIds[playlist]));
        return store ? storage().readValue(*store, key) : QStringLiteral("<closed>");
    }
    // Opens the playlist's store, or reuses it, and waits on the open with bounded::waitFor; on
    // failure the error text is put into the verify message.
    void setPlaylistValue(int playlist, const QString &key, const QString &value)
    {
        QString error;
        auto store = bounded::waitFor(
            storage().stores().open(StorageRepository::setBoxName(m_playlistIds[playlist]), &error));
        QVERIFY2(store, qPrintable(error));
        storage().writeValue(*store, key, value);
    }

    // Where a grabbed frame goes when MIRELO_SETTINGS_SHOTS names a folder.
    void shoot(const QString &name)
    {
        // Without the variable, no frame is grabbed and the wait below is skipped as well.
        const QString folder = qEnvironmentVariable("MIRELO_SETTINGS_SHOTS");
        if (folder.isEmpty())
            return;
        // Waits until every visible dialog has finished its opening transition, so the frame does
        // not catch one half drawn.
        QVERIFY(waitUntil([this] {
            for (QObject *dialog : openDialogs())
                if (!dialogOpened(dialog))
                    return false;
            return true;
        }));
        // Writes <folder>/<name>.png; a failed save fails the test.
        QVERIFY(m_window->grabWindow().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

public slots:
    // Stands in for the desktop's browser.
    void openUrl(const QUrl &url) { m_opened.append(url); }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("mirelo"));
        // The portal keeps its data in portal.db under the test's folders; the add-playlist
        // commands below use the same path.
        QVERIFY(m_portal.start(m_folders.path("portal.db")));
        // The demo provider serves 6 movies, 3 series and 4 channels; clearHistory takes the first
        // movie and the first series from these.
        QVERIFY(m_provider.start({QStringLiteral("--movies"), QStringLiteral("6"), QStringLiteral("--series"),
                                  QStringLiteral("3"), QStringLiteral("--channels"), QStringLiteral("4")}));
        // The portal hands this device two playlists; the first is selected at start.
        const QString device = DeviceIdentity::deriveDeviceId();
        // The playlists are tied to the id this machine derives, the same id the program derives
        // when it asks the portal.
        const QString db = m_folders.path("portal.db");
        // The password argument is "-", and "demo\n" is written to the command's input.
        CommandResult added = runPortalCommand({"add-playlist", "--db", db, "--device-id", device, "--name",
                                                "Provider", "--url", m_provider.base(), "--type", "xc",
                                                "--username", "demo", "--password", "-"},
                                               "demo\n");
        QVERIFY2(added.exitCode == 0, qPrintable(added.err));
        // The second playlist is a general M3U URL on the same provider.
        added = runPortalCommand(
            {"add-playlist", "--db", db, "--device-id", device, "--name", "List", "--url",
             m_provider.base() + "/get.php?username=demo&password=demo&type=m3u_plus", "--type", "general"});
        QVERIFY2(added.exitCode == 0, qPrintable(added.err));

        // Returns a failure message, empty on success.
        const QString failure = loadProgram("1.0.0");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(showWindow(appValues().appVersion));
        // The home screen alone is not enough; the movie list must be loaded before tests read
        // contentBloc's state.
        QVERIFY(waitUntil([this] { return find("homeScreen") && !contentBloc().state().movies.isEmpty(); }));

        // value_or gives an empty list when playlists are not loaded, and the count check below
        // then fails instead of crashing.
        auto *playlists = m_window->property("playListBloc").value<PlayListBloc *>();
        for (const PlayListModel &playlist : playlists->state().playlists.value_or(QList<PlayListModel>()))
            m_playlistIds.append(playlist.id);
        QCOMPARE(m_playlistIds.size(), 2);
        // Kept so languageDialogHeight can restore the real list after writing its own.
        m_languages = storage().getCoreData(store_keys::languages);
        QVERIFY(!m_languages.isEmpty());

        // The stack takes no clicks while the home page slides in.
        QVERIFY(
            waitUntil([this] { return !find("splashScreen") && !find("stack")->property("busy").toBool(); }));
        // The fourth section is the settings screen; screen() stays null until it appears.
        click("section4");
        QVERIFY(waitUntil([this] { return screen() != nullptr; }));
        // The handler slot is called by name, which is why openUrl is a public slot;
        // cleanupTestCase removes it.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openUrl");
    }

    void init()
    {
        // Nothing open, and no page sliding (the stack takes no clicks meanwhile).
        QVERIFY(waitUntil([this] {
            // Each test assumes only the settings page is on the stack, with no dialog up and no
            // transition running.
            return openDialogs().isEmpty() && navigator()->depth() == 1 && screen() &&
                   !find("stack")->property("busy").toBool();
        }));
    }

    void cleanup()
    {
        // A failed test may leave its dialog or page open.
        for (QObject *dialog : openDialogs())
            QMetaObject::invokeMethod(dialog, "close");
        // Pops one page, the most any test pushes; init then waits for depth 1.
        if (navigator()->depth() > 1)
            navigator()->goBack();
    }

    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        // Removes the variable from the process environment so it does not outlive this test case.
        qunsetenv("MIRELO_CONFIG");
    }

    void tilesAndLayout()
    {
        // The order here fixes the tile positions that every other test clicks by number.
        const QStringList titles{
            "Parent control",       "Hide Live Categories", "Hide Vod Categories", "Hide Series Categories",
            "User Account",         "Change Language",      "Clear Cache",         "Clear History Movies",
            "Clear History Series", "Subtitle Settings"};
        for (int i = 0; i < titles.size(); ++i)
            QCOMPARE(tileTitle(i), titles[i]);
        // Four columns, 20 apart.
        const QQuickItem *first = find("settingTile0");
        const QQuickItem *second = find("settingTile1");
        const QQuickItem *fifth = find("settingTile4");
        // The gap from tile 0's right edge to tile 1's left edge is 20.
        QCOMPARE(second->x() - first->x() - first->width(), 20.0);
        // Tile 4 starting under tile 0 shows four tiles per row.
        QCOMPARE(fifth->x(), first->x());
        // Rows are 140 apart: tile height 120 plus the same 20 gap, 140 − 120 = 20.
        QCOMPARE(fifth->y() - first->y(), 140.0);
        QCOMPARE(first->height(), 120.0);
        shoot("settings");
    }

    // Every dialog tile opens its panel with the table's size and margins; the Hide tiles and "Clear Cache"
    // only after the right PIN.
    void tileOpensItsPanel_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("title");
        // The four margins travel as one QRectF and are compared with the dialog's contentPadding
        // property read as a rect.
        QTest::addColumn<QRectF>("padding");
        QTest::addColumn<QString>("content");
        QTest::newRow("change PIN") << 0 << QSize(550, 330) << "Parent control" << QRectF(0, 20, 0, 20)
                                    << "currentPin";
        QTest::newRow("hide live") << 1 << QSize(600, 500) << "Select TV Categories you want to hide"
                                   << QRectF(15, 20, 15, 20) << "lockCategoryList";
        QTest::newRow("hide vod") << 2 << QSize(600, 500) << "Select Movie Categories you want to hide"
                                  << QRectF(15, 20, 15, 20) << "lockCategoryList";
        QTest::newRow("hide series") << 3 << QSize(600, 500) << "Select Series Categories you want to hide"
                                     << QRectF(15, 20, 15, 20) << "lockCategoryList";
        QTest::newRow("clear cache") << 6 << QSize(400, 200) << "Clear Cache" << QRectF(5, 20, 5, 10)
                                     << "clearMessage";
        QTest::newRow("clear movies")
            << 7 << QSize(400, 200) << "Clear Watch Lists" << QRectF(5, 20, 5, 10) << "clearMessage";
        QTest::newRow("clear series")
            << 8 << QSize(400, 200) << "Clear Watch Lists" << QRectF(5, 20, 5, 10) << "clearMessage";
        QTest::newRow("subtitle") << 9 << QSize(500, 170) << "Subtitle Settings" << QRectF(40, 20, 20, 10)
                                  << "subtitleSize";
    }
    void tileOpensItsPanel()
    {
        QFETCH(int, position);
        QFETCH(QSize, size);
        QFETCH(QString, title);
        QFETCH(QRectF, padding);
        QFETCH(QString, content);

        clickTile(position);
        // SettingController's own rule decides which positions ask for the PIN, so the test
        // follows the program rather than a list of its own.
        if (SettingController::tileAsksPin(position)) {
            QVERIFY(waitUntil([this] { return find("pinField") != nullptr; }));
            // Behind the PIN the panel's content must not exist yet.
            QVERIFY(!find(content));
            // The current code from ParentalLock is the right PIN, whatever a previous test
            // stored.
            enterPin(ServiceRegistry::instance().get<ParentalLock>().code());
        }
        QVERIFY(waitUntil([&] { return find(content) != nullptr; }));
        // Exactly one popup means the PIN dialog has gone and only the panel is up.
        QCOMPARE(openDialogs().size(), 1);
        QObject *dialog = lastDialog();
        QCOMPARE(QSize(dialog->property("width").toInt(), dialog->property("height").toInt()), size);
        QCOMPARE(dialog->property("title").toString(), title);
        QCOMPARE(dialog->property("contentPadding").toRectF(), padding);
        // Only the movie tile's message is checked word for word; the series tile shares the
        // title.
        if (position == 7)
            QCOMPARE(text(find("clearMessage")), QStringLiteral("Are you sure to remove all watch lists?"));
        // Escape closes the panel; the wait keeps the next row from clicking through a closing
        // dialog.
        key(Qt::Key_Escape);
        waitForNoDialog();
    }

    // A wrong PIN opens nothing and clears nothing.
    void wrongPinOpensNothing()
    {
        // A stored favourite on playlist 1 would vanish if "Clear Cache" ran anyway.
        setPlaylistValue(1, store_keys::favoriteMovies, QStringLiteral("m1"));
        // Tile 1 hides live categories and tile 6 clears the cache; both sit behind the PIN.
        for (const int position : {1, 6}) {
            clickTile(position);
            // Picks a PIN that cannot match: "0000", unless that is the current code, then "1111".
            enterPin(QStringLiteral("0000") == ServiceRegistry::instance().get<ParentalLock>().code()
                         ? QStringLiteral("1111")
                         : QStringLiteral("0000"));
            QVERIFY(waitUntil([this] { return text(find("pinError")) == "Please Introduce Correct PIN"; }));
            QVERIFY(!find("lockCategoryList") && !find("clearMessage"));
            key(Qt::Key_Escape);
            waitForNoDialog();
        }
        // The language list surviving shows the cache was not cleared.
        QVERIFY(!storage().getCoreData(store_keys::languages).isEmpty());
        QCOMPARE(playlistValue(1, store_keys::favoriteMovies), QStringLiteral("m1"));
    }

    // 50 per language plus 50, at most 500; none stored: a toast and no dialog.
    void languageDialogHeight_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("height");
        // 8 languages give 8 × 50 + 50 = 450; 9 give exactly 500; 20 would give 1050 and are
        // capped at 500.
        QTest::newRow("eight") << 8 << 450;
        QTest::newRow("nine") << 9 << 500;
        QTest::newRow("twenty") << 20 << 500;
        // The height is not read in this row; only the toast and the absence of a dialog are
        // checked.
        QTest::newRow("none") << 0 << 0;
    }
    void languageDialogHeight()
    {
        QFETCH(int, count);
        QFETCH(int, height);
        QJsonArray languages;
        for (int i = 0; i < count; ++i)
            languages.append(QJsonObject{{"code", QStringLiteral("l%1").arg(i)},
                                         {"name", QStringLiteral("Language %1").arg(i)},
                                         {"words", QJsonObject{}}});
        // With no languages an empty string is stored, not an empty JSON array.
        storage().saveCoreData(
            store_keys::languages,
            count ? QString::fromUtf8(QJsonDocument(languages).toJson(QJsonDocument::Compact)) : QString());
        QObject *before = lastDialog();
        clickTile(5);
        if (count == 0) {
            QVERIFY(waitUntil([this] { return text(find("toastText")) == "No exist languages"; }));
            QVERIFY(openDialogs().isEmpty());
            // An unchanged lastDialog shows the click made no dialog, not even one that closed at
            // once.
            QCOMPARE(lastDialog(), before);
            // The toast lies over the middle of the window, where the next dialog's rows will be.
            QVERIFY(waitUntil([this] { return !find("toastText"); }));
        } else {
            QVERIFY(waitUntil([this] { return find("languageList") != nullptr; }));
            QCOMPARE(lastDialog()->property("height").toInt(), height);
            QCOMPARE(lastDialog()->property("width").toInt(), 400);
            // At least one row shows the selection mark.
            QCOMPARE(ui().findAll("languageMark").size() > 0, true);
            key(Qt::Key_Escape);
        }
        // Restored whether or not a dialog opened, so later tests see the real language list.
        storage().saveCoreData(store_keys::languages, m_languages);
    }

    // Choosing a language in the list retitles the tiles at once; the mark shows the language in use.
    void languageChangeRetitlesTheTiles()
    {
        clickTile(5);
        // Rows are named languageRow:<code>, so the codes come from the stored language list.
        QVERIFY(waitUntil([this] { return find("languageRow:de") != nullptr; }));
        // English starts checked; its mark text is the radio glyph name.
        QCOMPARE(text(ui().find("languageMark", find("languageRow:en"))),
                 QStringLiteral("radio_button_checked"));
        shoot("languages");
        click("languageRow:de");
        waitForNoDialog();
        // Waits for any change in tile 4's title, without depending on the German wording.
        QVERIFY(waitUntil([this] { return tileTitle(4) != QLatin1String("User Account"); }));
        // The choice reaches both the app values and the core store.
        QCOMPARE(appValues().languageCode, QStringLiteral("de"));
        QCOMPARE(storage().getCoreData(store_keys::languageCode), QStringLiteral("de"));

        // Switching back to English keeps the English titles that later tests compare with.
        clickTile(5);
        QVERIFY(waitUntil([this] { return find("languageRow:en") != nullptr; }));
        click("languageRow:en");
        QVERIFY(waitUntil([this] { return tileTitle(4) == QLatin1String("User Account"); }));
    }

    // Both playlist stores lose the movies' watch history; the records and the grid follow at once, the
    // favourites and the series' history stay. Then the series' history, episodes' positions included.
    void clearHistory()
    {
        ContentBloc *bloc = &contentBloc();
        const ContentRef movie = bloc->state().movies.first();
        const ContentRef series = bloc->state().series.first();
        // Watched, half-way progress, liked and a watched series are set through the bloc for the
        // selected playlist, so the shown models and the records change together.
        bounded::waitFor(bloc->watched(ContentsType::movie, movie->id()));
        bounded::waitFor(bloc->addToContinueMovies(movie->id(), 0.5));
        bounded::waitFor(bloc->liked(ContentsType::movie, movie->id(), true));
        bounded::waitFor(bloc->watched(ContentsType::series, series->id()));
        QVERIFY(movie->watched() && movie->liked() && movie->progress() > 0 && series->watched());
        // An episode position is written to the core store alongside, to check that clearing
        // series history removes it.
        storage().saveStringData(store_keys::continueWatchEpisods, series->id() + QStringLiteral(":7-0.40"));
        // Playlist 1 is seeded straight through its store, to show clearing reaches a playlist
        // that is not shown.
        setPlaylistValue(1, store_keys::watchedMovies, QStringLiteral("m1,m2"));
        setPlaylistValue(1, store_keys::continueWatchMovies, QStringLiteral("m1-0.30"));
        setPlaylistValue(1, store_keys::favoriteMovies, QStringLiteral("m1"));
        setPlaylistValue(1, store_keys::watchedSeries, QStringLiteral("s1"));
        setPlaylistValue(1, store_keys::watchedEpisods, QStringLiteral("s1-7"));
        setPlaylistValue(1, store_keys::continueWatchEpisods, QStringLiteral("s1:7-0.40"));

        // Two models bound to the bloc, a continue-watching list and the full list, check that the
        // grids follow without a reload.
        ContentListModel resumed;
        resumed.setKind(QStringLiteral("movie"));
        resumed.setCategoryId(QStringLiteral("continue-watching"));
        resumed.setContentBloc(bloc);
        ContentListModel all;
        all.setKind(QStringLiteral("movie"));
        all.setCategoryId(QStringLiteral("all"));
        all.setContentBloc(bloc);
        // The half-watched movie is the only resumed one.
        QCOMPARE(resumed.rowCount(), 1);
        const int row = all.indexOfId(movie->id());
        QVERIFY(row >= 0);
        QCOMPARE(all.data(all.index(row), ContentListModel::WatchedRole).toBool(), true);

        clickTile(7);
        QVERIFY(waitUntil([this] { return find("clearConfirm") != nullptr; }));
        click("clearConfirm");
        // Waits on both the movie record and playlist 1's store, the two places the clearing
        // writes.
        QVERIFY(waitUntil(
            [&] { return !movie->watched() && playlistValue(1, store_keys::watchedMovies).isEmpty(); }));
        waitForNoDialog();
        for (int playlist : {0, 1}) {
            QCOMPARE(playlistValue(playlist, store_keys::watchedMovies), QString());
            QCOMPARE(playlistValue(playlist, store_keys::continueWatchMovies), QString());
            // Favourites and series history must survive the movies' clearing in both stores.
            QVERIFY(!playlistValue(playlist, store_keys::favoriteMovies).isEmpty());
            QVERIFY(!playlistValue(playlist, store_keys::watchedSeries).isEmpty());
        }
        // Progress drops from 0.5 to 0, which also empties the resumed list.
        QCOMPARE(movie->progress(), 0.0);
        QVERIFY(movie->liked() && series->watched());
        QCOMPARE(resumed.rowCount(), 0);
        QCOMPARE(all.data(all.index(row), ContentListModel::WatchedRole).toBool(), false);
        QCOMPARE(all.data(all.index(row), ContentListModel::ProgressRole).toDouble(), 0.0);

        // Tile 8 clears series history, including watched episodes and episode positions.
        clickTile(8);
        QVERIFY(waitUntil([this] { return find("clearConfirm") != nullptr; }));
        click("clearConfirm");
        QVERIFY(waitUntil(
            [&] { return !series->watched() && playlistValue(1, store_keys::watchedSeries).isEmpty(); }));
        for (int playlist : {0, 1}) {
            QCOMPARE(playlistValue(playlist, store_keys::watchedSeries), QString());
            QCOMPARE(playlistValue(playlist, store_keys::watchedEpisods), QString());
            QCOMPARE(playlistValue(playlist, store_keys::continueWatchEpisods), QString());
            QVERIFY(!playlistValue(playlist, store_keys::favoriteMovies).isEmpty());
        }
        // The favourite survives both clearings.
        QVERIFY(movie->liked());
    }

    // Cancel clears nothing.
    void cancelKeepsTheHistory()
    {
        // The seed must still be there after Cancel.
        setPlaylistValue(1, store_keys::watchedMovies, QStringLiteral("m1"));
        clickTile(7);
        QVERIFY(waitUntil([this] { return find("clearCancel") != nullptr; }));
        click("clearCancel");
        waitForNoDialog();
        QCOMPARE(playlistValue(1, store_keys::watchedMovies), QStringLiteral("m1"));
    }

    // From nothing stored: 20px; "+" stores 21.0; three "-" from 20 give 17px; the bounds hold and a stored
    // size outside them is clamped where it is read, the player included.
    void subtitleSize()
    {
        // An empty value counts as nothing stored, which reads as 20.
        storage().saveCoreData(store_keys::subtitleSize, QString());
        clickTile(9);
        QVERIFY(waitUntil([this] { return find("subtitleSize") != nullptr; }));
        QCOMPARE(find("subtitleSize")->property("title").toString(), QStringLiteral("20px"));
        shoot("subtitle");
        // Each step is one pixel: 20 becomes 21, stored as "21.0".
        click("subtitleLarger");
        QCOMPARE(find("subtitleSize")->property("title").toString(), QStringLiteral("21px"));
        QCOMPARE(storage().getCoreData(store_keys::subtitleSize), QStringLiteral("21.0"));
        key(Qt::Key_Escape);
        waitForNoDialog();

        storage().saveCoreData(store_keys::subtitleSize, QString());
        clickTile(9);
        QVERIFY(waitUntil([this] { return find("subtitleSize") != nullptr; }));
        // Three steps down from 20: 20 → 19 → 18 → 17.
        for (int i = 0; i < 3; ++i)
            click("subtitleSmaller");
        QCOMPARE(find("subtitleSize")->property("title").toString(), QStringLiteral("17px"));
        QCOMPARE(storage().getCoreData(store_keys::subtitleSize), QStringLiteral("17.0"));
        key(Qt::Key_Escape);
        waitForNoDialog();

        // At the upper bound "+" does nothing.
        storage().saveCoreData(store_keys::subtitleSize, QStringLiteral("60.0"));
        clickTile(9);
        QVERIFY(waitUntil([this] { return find("subtitleSize") != nullptr; }));
        click("subtitleLarger");
        QCOMPARE(find("subtitleSize")->property("title").toString(), QStringLiteral("60px"));
        // The stored value is not rewritten at the bound either.
        QCOMPARE(storage().getCoreData(store_keys::subtitleSize), QStringLiteral("60.0"));
        key(Qt::Key_Escape);
        waitForNoDialog();
    }

    void subtitleSizeRead_data()
    {
        // Unreadable or non-finite values fall back to 20, values below 10 are raised to 10, and
        // values above 60 are lowered to 60. Shrinking stops at 10 and growing at 60.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("read");
        QTest::addColumn<bool>("canShrink");
        QTest::addColumn<bool>("canGrow");
        QTest::newRow("nothing") << "" << 20.0 << true << true;
        QTest::newRow("not a number") << "big" << 20.0 << true << true;
        QTest::newRow("a fraction") << "26.5" << 26.5 << true << true;
        QTest::newRow("zero") << "0" << 10.0 << false << true;
        QTest::newRow("negative") << "-4.0" << 10.0 << false << true;
        QTest::newRow("lower bound") << "10.0" << 10.0 << false << true;
        QTest::newRow("too large") << "99.0" << 60.0 << true << false;
        QTest::newRow("not finite") << "inf" << 20.0 << true << true;
    }
    void subtitleSizeRead()
    {
        QFETCH(QString, stored);
        QFETCH(double, read);
        QFETCH(bool, canShrink);
        QFETCH(bool, canGrow);
        storage().saveCoreData(store_keys::subtitleSize, stored);
        // The registry's SubtitleSize, which the player reads, clamps the same way as the dialog's
        // controller.
        QCOMPARE(ServiceRegistry::instance().get<SubtitleSize>().get(), read);
        SubtitleSizeController control;
        // Made here rather than by a screen: it serves the window's services all the same.
        QQmlEngine::setContextForObject(&control, qmlEngine(m_window)->rootContext());
        QCOMPARE(control.size(), read);
        QCOMPARE(control.canShrink(), canShrink);
        QCOMPARE(control.canGrow(), canGrow);
        // Reset so the next row and later tests start from nothing stored.
        storage().saveCoreData(store_keys::subtitleSize, QString());
    }

    // One page however fast the tile is pressed twice; the link is the web base + "mylist" and goes to the
    // browser as it stands; the copy buttons copy exactly what is shown; Escape and the arrow come back.
    void userAccount()
    {
        QQuickItem *tile = find("settingTile4");
        // Both clicks go to the same scene point with no wait between them, to show a fast double
        // press pushes one page.
        const QPoint centre = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2)).toPoint();
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre);
        QVERIFY(waitUntil([this] { return find("userAccountScreen") != nullptr; }));
        QVERIFY(waitUntil([this] { return !find("stack")->property("busy").toBool(); }));
        // Depth 2 means exactly one account page on top of settings.
        QCOMPARE(navigator()->depth(), 2);
        shoot("account");

        // The web base is used as it stands, with "mylist" appended.
        const QString address = m_portal.webBase() + QStringLiteral("mylist");
        QCOMPARE(text(find("myListLink")), address);
        QCOMPARE(text(find("accountTitle")), QStringLiteral("USER ACCOUNT"));
        QVERIFY(text(find("disclaimerText")).startsWith(QLatin1String("Disclaimer: ")));
        m_opened.clear();
        click("myListLink");
        QVERIFY(waitUntil([this] { return !m_opened.isEmpty(); }));
        // The browser gets exactly one URL, the shown address unchanged.
        QCOMPARE(m_opened, QList<QUrl>{QUrl(address)});

        // Each row pairs a copy row's name with the value it must show and copy, and the toast it
        // raises.
        const struct {
            const char *row;
            QString value;
            const char *toast;
        } copies[] = {{"macAddressCopy", appValues().macAddress, "Copied MAC address"},
                      {"deviceKeyCopy", appValues().deviceKey, "Copied Device Key"}};
        for (const auto &copy : copies) {
            QQuickItem *row = find(copy.row);
            QVERIFY(!copy.value.isEmpty());
            QCOMPARE(text(ui().find("copyText", row)), copy.value);
            // Cleared first so the wait cannot pass on a value left from before.
            QGuiApplication::clipboard()->clear();
            ui().click(ui().find("copyButton", row));
            QVERIFY(waitUntil([&] { return QGuiApplication::clipboard()->text() == copy.value; }));
            QVERIFY(waitUntil([&] { return text(find("toastText")) == QLatin1String(copy.toast); }));
        }

        // Escape pops the account page back to settings.
        key(Qt::Key_Escape);
        QVERIFY(waitUntil(
            [this] { return navigator()->depth() == 1 && screen() && !find("userAccountScreen"); }));

        // Open again (the guard is back) and leave by the arrow.
        clickTile(4);
        QVERIFY(waitUntil([this] { return find("userAccountScreen") != nullptr; }));
        QVERIFY(waitUntil([this] { return !find("stack")->property("busy").toBool(); }));
        click("backButton");
        QVERIFY(waitUntil([this] { return navigator()->depth() == 1 && screen(); }));
    }

    // "Clear Cache" after the right PIN empties the core store and every playlist store; the hidden
    // categories leave the filters and the default lock code applies again.
    void clearCache()
    {
        auto *locked = m_window->property("lockedCategories").value<LockedCategories *>();
        const CategoryPtr category = contentBloc().state().movieCategories.last();
        // Locks the last movie category so the filters have something to drop.
        locked->lock({category->id});
        setPlaylistValue(1, store_keys::lockedChannels, QStringLiteral("x1"));
        // A stored lock code of 4321 makes it the only PIN that opens "Clear Cache".
        storage().saveCoreData(store_keys::lockCode, QStringLiteral("4321"));
        clickTile(6);
        enterPin(QStringLiteral("4321"));
        QVERIFY(waitUntil([this] { return find("clearConfirm") != nullptr; }));
        click("clearConfirm");
        // The locked list empties when the clear runs, so waiting on it waits for the whole clear.
        QVERIFY(waitUntil([&] { return locked->list().isEmpty(); }));
        QCOMPARE(storage().getCoreData(store_keys::languages), QString());
        QCOMPARE(storage().getCoreData(store_keys::lockCode), QString());
        // With no stored code, ParentalLock falls back to its default code.
        QCOMPARE(ServiceRegistry::instance().get<ParentalLock>().code(), QStringLiteral("2749"));
        // Both playlist stores lose favourites and locked channels, not only the shown playlist.
        for (int playlist : {0, 1}) {
            QCOMPARE(playlistValue(playlist, store_keys::favoriteMovies), QString());
            QCOMPARE(playlistValue(playlist, store_keys::lockedChannels), QString());
        }
        // With the language list gone the language tile says so.
        clickTile(5);
        QVERIFY(waitUntil([this] { return text(find("toastText")) == "No exist languages"; }));
        QVERIFY(openDialogs().isEmpty());
    }
};

int main(int argc, char *argv[])
{
    // Chosen before the application and any window exist, since a window's graphics API is fixed
    // once it is created.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    // Made after the application, because its window and QML engine need one.
    TestSettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings.moc"
