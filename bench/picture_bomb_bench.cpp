// A channel logo and a movie cover whose bodies never end, in a real window with the program's picture
// access: prints how long each took to be refused, what the server managed to send, and the process's peak
// memory. Run under Xvfb (QT_QPA_PLATFORM=xcb) or offscreen.
#include "picture_bomb_server.h"

#include "app/image_cache.h"
#include "app/picture_access.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

// Links the statically built QML module, so "import Mirelo" in the scene resolves ChannelItem and
// ContentItem.
Q_IMPORT_QML_PLUGIN(MireloPlugin)

namespace {

const char kScene[] = R"(
import QtQuick
import QtQuick.Window
import Mirelo
Window {
    id: root
    width: 800; height: 600; visible: true
    property string logo
    property string cover
    Column {
        width: 400
        ChannelItem {
            width: 400; number: 1; title: "Channel"; icon: root.logo
            logoSource: root.logo !== "" ? "image://picture/" + encodeURIComponent(root.logo) : ""
            liked: false; adult: false; categoryAdult: false; selected: false; selectedCategoryAdult: false
        }
        ContentItem {
            width: 200; height: 340; index: 0; contentId: "1"; title: "Movie"; icon: root.cover
            liked: false; watched: false; progress: 0; adult: false; categoryAdult: false
            imageHeight: 280; large: false; highlighted: false
        }
    }
}
)";

// ru_maxrss is the process's highest resident size so far, in kilobytes on Linux, and it never
// falls.
long peakKib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    PictureBombServer server;
    // Every cache folder lies inside the temporary folder, so each run starts with nothing cached
    // and leaves nothing behind.
    ImageCacheFactory factory(folder.filePath(QStringLiteral("engine")));
    auto engine = std::make_unique<QQmlEngine>();
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    installPictureAccess(*engine, factory, folder.filePath(QStringLiteral("covers")),
                         folder.filePath(QStringLiteral("pictures")), factory.limits());
    QQmlComponent component(engine.get());
    component.setData(kScene, QUrl());
    std::unique_ptr<QObject> window(component.create());
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    auto *quick = qobject_cast<QQuickWindow *>(window.get());
    // Taken once the window exists, so the later figure shows what the two pictures added on top
    // of it.
    const long before = peakKib();
    QElapsedTimer timer;
    timer.start();
    quick->setProperty("logo", server.url(QStringLiteral("/endless.png?logo")));
    quick->setProperty("cover", server.url(QStringLiteral("/endless.png?cover")));
    // Finds items by objectName. It gives -1 when no item has that name, which keeps the wait
    // below from succeeding.
    const auto status = [&](const char *name) {
        const QQuickItem *item = quick->findChild<QQuickItem *>(QLatin1String(name));
        return item ? item->property("status").toInt() : -1;
    };
    // Status 3 is Image.Error. The check passes only once both items have given up, with events
    // processed for up to 60 seconds.
    const bool refused = QTest::qWaitFor([&] { return status("channelLogo") == 3 && status("cardCover") == 3; }, 60000);
    const qint64 refusedMs = timer.elapsed();
    // Then a while longer: nothing may keep arriving or growing.
    QTest::qWait(5000);
    std::printf("endless logo and cover: %s after %lld ms\n", refused ? "both refused" : "NOT refused",
                static_cast<long long>(refusedMs));
    // From the server's record of the endless path: how much it sent and whether the client still
    // holds the connection.
    std::printf("bytes the server sent: %.1f MiB, connection still open: %s\n",
                server.path("/endless.png").bytesSent / 1048576.0, server.path("/endless.png").open ? "yes" : "no");
    std::printf("peak memory: %.1f MiB (%.1f MiB before the pictures were asked for)\n", peakKib() / 1024.0,
                before / 1024.0);
    // Exits nonzero when either picture was not refused within the wait.
    return refused ? 0 : 1;
}
