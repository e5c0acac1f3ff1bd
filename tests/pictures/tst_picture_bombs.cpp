#include "picture_bomb_server.h"
#include "test_folders.h"

#include "app/image_cache.h"
#include "app/picture_access.h"
#include "app/picture_source.h"

#include <QFile>
#include <QNetworkDiskCache>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(MireloPlugin)

namespace {

constexpr int kWait = 30000;
enum ImageStatus { Null, Ready, Loading, Error }; // QQuickImage's

} // namespace

// The program's picture access in a real window, against a provider whose pictures never end, trickle,
// declare enormous sizes, are no pictures, or are local files: each shows the grey stand-in, its download
// stops, and only whole decoded pictures reach the disk cache.
class TestPictureBombs : public QObject {
    Q_OBJECT

    TestFolders m_folders;
    PictureBombServer m_server;
    // The engine goes before the factory it uses, the window before the engine.
    std::unique_ptr<ImageCacheFactory> m_factory;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;

    QString coverFolder() const { return m_folders.path(QStringLiteral("covers")); }
    QString pictureFolder() const { return m_folders.path(QStringLiteral("pictures")); }

    bool load(PictureLimits limits)
    {
        m_window.reset();
        m_engine.reset();
        m_factory = std::make_unique<ImageCacheFactory>(m_folders.path(QStringLiteral("engine")), limits);
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        installPictureAccess(*m_engine, *m_factory, coverFolder(), pictureFolder(), limits);
        QQmlComponent scene(m_engine.get(), QUrl::fromLocalFile(QStringLiteral(PICTURES_TEST_DIR "/scene.qml")));
        if (!scene.isReady()) {
            qWarning() << scene.errorString();
            return false;
        }
        m_window.reset(qobject_cast<QQuickWindow *>(scene.create()));
        return m_window && QTest::qWaitForWindowExposed(m_window.get());
    }

    QQuickItem *image(const char *name) const
    {
        return m_window->findChild<QQuickItem *>(QLatin1String(name));
    }
    int status(const char *name) const
    {
        const QQuickItem *item = image(name);
        return item ? item->property("status").toInt() : -1;
    }

    static bool cached(const QString &folder, const QString &address)
    {
        QNetworkDiskCache cache;
        cache.setCacheDirectory(folder);
        return cache.metaData(QUrl(address)).isValid();
    }

private slots:
    void initTestCase() { QVERIFY(load({})); }

    // The provider reads back the very address and request headers a source was made of, after the engine
    // turned the source into an id as Qt Quick does (the URL's path and query, as text).
    void sourceRoundTrip_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("headers");
        QTest::newRow("plain") << "http://h.example/logo.png" << QStringList{"", "", ""};
        QTest::newRow("query, fragment, spaces, non-ASCII")
            << "http://h.example/a b/logo.png?id=1&x=%20y#frag" << QStringList{"", "", ""};
        QTest::newRow("headers") << "https://h.example/l.png?h=1"
                                 << QStringList{"Agent/1.0 (X11; ü)", "http://ref.example/?a=1&b=2", ""};
        QTest::newRow("origin alone") << "http://h.example/?h=x" << QStringList{"", "", "http://o.example"};
    }
    void sourceRoundTrip()
    {
        QFETCH(QString, address);
        QFETCH(QStringList, headers);
        const QUrl source(pictureSource(address, StreamHeaders(headers[0], headers[1], headers[2])));
        QCOMPARE(source.scheme(), QStringLiteral("image"));
        QCOMPARE(source.host(), QStringLiteral("picture"));
        const PictureRequestId read =
            readPictureId(source.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1));
        QCOMPARE(read.address, QUrl(address));
        QCOMPARE(QStringList({read.headers.userAgent(), read.headers.referrer(), read.headers.origin()}), headers);
        QVERIFY(pictureSource(QString()).isEmpty());
    }

    // The control: a whole picture shows, logo and cover, and is kept for the next time.
    void wholePicturesShowAndAreKept()
    {
        const QString address = m_server.url(QStringLiteral("/ok.png"));
        m_window->setProperty("logo", address);
        m_window->setProperty("cover", address);
        QTRY_COMPARE_WITH_TIMEOUT(status("channelLogo"), int(Ready), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(status("cardCover"), int(Ready), kWait);
        QVERIFY(cached(pictureFolder(), address));
        QVERIFY(cached(coverFolder(), address));
    }

    void refusedPicturesShowTheStandIn_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QByteArray>("path"); // served by the test's provider, or empty

        QImage red(64, 64, QImage::Format_RGB32);
        red.fill(Qt::red);
        QFile local(m_folders.path(QStringLiteral("local.png")));
        QVERIFY(local.open(QIODevice::WriteOnly));
        local.write(PictureBombServer::png(red));
        local.close();
        const QString file = QUrl::fromLocalFile(local.fileName()).toString();

        for (const char *name : {"channelLogo", "cardCover"}) {
            const QByteArray item(name);
            const QString tag = QStringLiteral("?") + QLatin1String(name);
            for (const char *served : {"/endless.png", "/huge.png", "/page.png"})
                QTest::newRow((item + ' ' + served).constData()) << m_server.url(QLatin1String(served) + tag) << item << QByteArray(served);
            QTest::newRow((item + " local file").constData()) << file << item << QByteArray();
        }
    }

    void refusedPicturesShowTheStandIn()
    {
        QFETCH(QString, address);
        QFETCH(QByteArray, image);
        QFETCH(QByteArray, path);
        const char *property = image == "channelLogo" ? "logo" : "cover";
        const int requestsBefore = m_server.path(path).requests;
        const qint64 sentBefore = m_server.path(path).bytesSent;
        m_window->setProperty(property, address);
        QTRY_COMPARE_WITH_TIMEOUT(status(image.constData()), int(Error), kWait);
        m_window->setProperty(property, QString());
        QVERIFY(!cached(pictureFolder(), address));
        QVERIFY(!cached(coverFolder(), address));
        if (path.isEmpty())
            return;
        QCOMPARE(m_server.path(path).requests, requestsBefore + 1);
        QTRY_VERIFY_WITH_TIMEOUT(!m_server.path(path).open, kWait);
        // The size cap stops the body. On top of the 10 MiB come what the kernel's socket buffers and Qt's
        // network thread had taken on loopback by then (some 15 MiB here).
        const qint64 sent = m_server.path(path).bytesSent - sentBefore;
        QVERIFY2(sent < 40LL << 20, qPrintable(QString::number(sent)));
    }

    // A server that sends a byte now and then never trips a transfer time-out: the deadline ends it.
    void slowPictureMeetsTheDeadline()
    {
        PictureLimits limits;
        limits.deadline = std::chrono::seconds(2);
        QVERIFY(load(limits));
        m_window->setProperty("logo", m_server.url(QStringLiteral("/slow.png?deadline")));
        QTRY_COMPARE_WITH_TIMEOUT(status("channelLogo"), int(Error), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!m_server.path("/slow.png").open, kWait);
    }

    // An item that goes away takes its download with it, well before any deadline.
    void goneItemStopsItsDownload()
    {
        PictureLimits limits;
        limits.deadline = std::chrono::minutes(10);
        QVERIFY(load(limits));
        const int before = m_server.path("/slow.png").requests;
        m_window->setProperty("cover", m_server.url(QStringLiteral("/slow.png?gone")));
        QTRY_VERIFY_WITH_TIMEOUT(m_server.path("/slow.png").requests == before + 1 && m_server.path("/slow.png").open,
                                 kWait);
        m_window->setProperty("shown", false);
        QTRY_VERIFY_WITH_TIMEOUT(!m_server.path("/slow.png").open, kWait);
    }

    void cleanupTestCase()
    {
        m_window.reset();
        m_engine.reset();
    }
};

QTEST_MAIN(TestPictureBombs)
#include "tst_picture_bombs.moc"
