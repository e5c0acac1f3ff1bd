/*
 * Drives application startup end to end and checks its pieces: each case writes a build asset into
 * a throwaway folder, runs runStartup on a fresh ServiceRegistry through start(), then reads the
 * resulting values from appValues(). Other cases check that lazily created services are destroyed
 * in reverse creation order while the key-value stores are still open, that the window is centred
 * on a screen's work area, and that installation settings are read from the file named by
 * MIRELO_CONFIG.
 */
#include "app/service_registry.h"
#include "app/startup.h"
#include "app/window_setup.h"
#include "shared/config/app_values.h"
#include "shared/config/installation_settings.h"

#include "test_folders.h"
#include "wait.h"

#include <QCoroTask>
#include <QFile>
#include <QTest>

namespace {

QString writeAsset(const TestFolders &folders, const QByteArray &content)
{
    const QString path = folders.path("asset.env");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}

// Each call uses its own registry, so services from an earlier start never carry over;
// bounded::waitFor waits for the startup task's result.
StartupResult start(const QString &assetPath)
{
    ServiceRegistry registry;
    return bounded::waitFor(runStartup(registry, StartupOptions{assetPath}));
}

// A service that notes when it closes and whether the stores were still open then.
struct NotedService {
    NotedService(ServiceRegistry &registry, QStringList &closed, QString name)
        : m_registry(registry), m_closed(closed), m_name(std::move(name))
    {
    }
    // Appends the name, with a suffix when the "kept" store can no longer be found, so the test
    // sees both the closing order and whether the stores outlived the service.
    ~NotedService() { m_closed << m_name + (m_registry.keyValueStores().find("kept") ? "" : " after the stores"); }
    ServiceRegistry &m_registry;
    QStringList &m_closed;
    QString m_name;
};
// A distinct type for each N, so the registry keeps one separate singleton per level.
template <int N> struct Noted : NotedService {
    using NotedService::NotedService;
};

// Registers Noted<N>, whose factory first asks for Noted<N - 1> as a service's factory asks for what it holds.
template <int N> void registerNoted(ServiceRegistry &registry, QStringList &closed)
{
    // Because of the nested get, asking for Noted<4> creates 1, 2, 3 and 4 in that order, whatever
    // order they were registered in.
    registry.registerLazySingleton<Noted<N>>([&closed](ServiceRegistry &r) {
        if constexpr (N > 1)
            r.get<Noted<N - 1>>();
        return std::make_unique<Noted<N>>(r, closed, QString::number(N));
    });
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    // The name appears in the expected data path data/mirelo/localData checked below.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("mirelo")); }

    void firstStartCreatesTheDataFolderAndCoreStore()
    {
        TestFolders folders;
        const StartupResult result = start(writeAsset(folders, "APP_VERSION=2.3.1\n"));
        QVERIFY2(result.ok, qPrintable(result.error));
        const QString expected = folders.path("data/mirelo/localData");
        QCOMPARE(appValues().dataPath, expected);
        QVERIFY(QFile::exists(expected + "/hive-mirelo-box.store"));
        QCOMPARE(appValues().appVersion, QStringLiteral("2.3.1"));
        QCOMPARE(window_setup::windowTitle(appValues().appVersion), QStringLiteral("Mirelo v2.3.1"));
        QCOMPARE(appValues().apiUrl, InstallationSettings::defaults().portalApiBases.first());
    }

    void assetWithoutVersionGivesNull()
    {
        TestFolders folders;
        const StartupResult result = start(writeAsset(folders, "# build info\nOTHER=1\n"));
        QVERIFY(result.ok);
        // With no APP_VERSION line the test expects the version to render as null in the title.
        QCOMPARE(window_setup::windowTitle(appValues().appVersion), QStringLiteral("Mirelo vnull"));
    }

    void missingOrEmptyAssetStopsStartup()
    {
        TestFolders folders;
        StartupResult result = start(folders.path("no-such.env"));
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains("missing"), qPrintable(result.error));
        // Whitespace and blank lines alone count as an empty asset, not a missing one.
        result = start(writeAsset(folders, " \n\n"));
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains("empty"), qPrintable(result.error));
    }

    void servicesCloseBeforeWhatTheyWereGiven()
    {
        TestFolders folders;
        QStringList closed;
        {
            ServiceRegistry registry;
            registry.keyValueStores().init(folders.path("data"));
            QVERIFY(registry.keyValueStores().openNow(QStringLiteral("kept")));
            // Registered in an order unlike the one they are created in.
            registerNoted<3>(registry, closed);
            registerNoted<1>(registry, closed);
            registerNoted<4>(registry, closed);
            registerNoted<2>(registry, closed);
            registry.get<Noted<4>>();
        }
        // Reverse creation order with no suffix: every service closed while "kept" was still open.
        QCOMPARE(closed, (QStringList{"4", "3", "2", "1"}));
    }

    void windowIsCentredOnTheWorkArea_data()
    {
        QTest::addColumn<QRect>("workArea");
        QTest::addColumn<QPoint>("topLeft");
        // The rows fit a 1280 by 720 window: full hd gives ((1920 - 1280) / 2, (1040 - 720) / 2) =
        // (320, 160), and the work area's own origin is added, as the panel row's 32 + (868 - 720)
        // / 2 = 106 shows.
        QTest::newRow("full hd") << QRect(0, 0, 1920, 1040) << QPoint(320, 160);
        QTest::newRow("second display on the right") << QRect(1920, 0, 2560, 1400) << QPoint(2560, 340);
        QTest::newRow("panel on top") << QRect(0, 32, 1600, 868) << QPoint(160, 106);
        // A work area smaller than the window gives a negative offset rather than being clamped.
        QTest::newRow("smaller than the window") << QRect(0, 0, 1024, 600) << QPoint(-128, -60);
    }

    void windowIsCentredOnTheWorkArea()
    {
        QFETCH(QRect, workArea);
        QFETCH(QPoint, topLeft);
        QCOMPARE(window_setup::centredPosition(window_setup::kWindowSize, workArea), topLeft);
    }

    void installationSettingsFromFile()
    {
        TestFolders folders;
        const QString path = folders.path("mirelo.conf");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[portal]\napiBases=http://a.test/api, http://b.test/api,http://c.test/api\nwebUrl=http://a.test\n"
                "[trailer]\nbaseUrl=http://t.test/watch?v=\n");
        f.close();
        // The variable is cleared right after loading so that the last load, and later cases, see
        // the defaults.
        qputenv("MIRELO_CONFIG", path.toUtf8());
        const InstallationSettings s = InstallationSettings::load();
        qunsetenv("MIRELO_CONFIG");
        // Entries are split on commas with surrounding spaces trimmed; the web address gains a
        // trailing slash, and a key absent from the file, the lock code, keeps its default.
        QCOMPARE(s.portalApiBases, (QStringList{"http://a.test/api", "http://b.test/api", "http://c.test/api"}));
        QCOMPARE(s.portalWebUrl, QStringLiteral("http://a.test/"));
        QCOMPARE(s.trailerBaseUrl, QStringLiteral("http://t.test/watch?v="));
        QCOMPARE(s.defaultLockCode, QStringLiteral("2749"));
        QCOMPARE(InstallationSettings::load().portalApiBases, InstallationSettings::defaults().portalApiBases);
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
