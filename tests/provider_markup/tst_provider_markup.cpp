#include "demo_provider_process.h"
#include "http_request_reader.h"
#include "quick_driver.h"
#include "test_folders.h"
#include "window_test.h"

#include "app/my_app.h"
#include "app/navigator.h"
#include "blocs/content/content_bloc.h"
#include "contents/content_detail_controller.h"
#include "player/mpv_setup.h"
#include "wait.h"

#include <QFontMetricsF>
#include <QHostAddress>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(MireloPlugin)
Q_IMPORT_QML_PLUGIN(Mirelo_PlayerPlugin)

namespace {

constexpr std::chrono::milliseconds kWait{30000};

// Notes the path of every request it gets and answers 404: where the markup's pictures point.
class Tracker : public QObject {
public:
    Tracker()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    QByteArray &buffer = m_buffers[socket];
                    buffer += socket->readAll();
                    HttpRequest request;
                    if (!takeHttpRequest(buffer, request))
                        return;
                    paths.append(QString::fromLatin1(request.target));
                    socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }

    QStringList paths;

private:
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace

// A provider whose every name, title and plot begins with a picture that points at a tracker, and bold
// markup. The channel list, the preview's title and guide excerpt, the cover grid and the detail page show
// that markup as text, and the tracker hears nothing from them.
class TestProviderMarkup : public WindowTest {
    Q_OBJECT

    Tracker m_tracker;
    QString m_markup;

    // The first visible text item under `from` whose text begins with the markup.
    QQuickItem *markedText(QQuickItem *from) const
    {
        if (!from)
            return nullptr;
        QList<QQuickItem *> pending{from};
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeFirst();
            if (item->inherits("QQuickText") && item->isVisible() &&
                item->property("text").toString().startsWith(m_markup))
                return item;
            pending.append(item->childItems());
        }
        return nullptr;
    }

    // Shown as the literal text: the laid-out line is at least as wide as the markup's characters are.
    void verifyLiteral(QQuickItem *text) const
    {
        QVERIFY(text);
        const QFontMetricsF metrics(text->property("font").value<QFont>());
        const qreal markupWidth = metrics.horizontalAdvance(m_markup);
        QVERIFY2(text->implicitWidth() >= markupWidth - 1,
                 qPrintable(QStringLiteral("%1 drawn %2 wide, its markup alone is %3")
                                .arg(text->property("text").toString())
                                .arg(text->implicitWidth())
                                .arg(markupWidth)));
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("mirelo"));
        QString error;
        QVERIFY2(prepareMpv(&error), qPrintable(error));
        m_markup = QStringLiteral("<img src=\"http://127.0.0.1:%1/track\" width=40 height=40><b>Bold</b>")
                       .arg(m_tracker.port());
        QVERIFY(m_provider.start({QStringLiteral("--media"), qEnvironmentVariable("MIRELO_MEDIA_DIR"),
                                  QStringLiteral("--channels"), QStringLiteral("3"),
                                  QStringLiteral("--movies"), QStringLiteral("4"), QStringLiteral("--series"),
                                  QStringLiteral("1"), QStringLiteral("--name-markup"), m_markup}));
        // No portal answers: only the test moves pages.
        const QString failure = loadSignedIn();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(showWindow());
        bounded::waitFor(contentBloc().loadContents(m_provider.account()));
        QCOMPARE(contentBloc().state().movies.size(), 4);
        QVERIFY(contentBloc().state().movies.first()->title().startsWith(m_markup));
        navigator()->openHome();
        QVERIFY(waitUntil([&] { return navigator()->depth() == 1 && ui().find("homeScreen"); }, kWait));
    }

    void channelListAndPreview()
    {
        QVERIFY(waitUntil([&] { return ui().find("channelTitle") && ui().find("previewTitle"); }, kWait));
        QVERIFY(waitUntil([&] { return markedText(ui().find("channelList")) != nullptr; }, kWait));
        verifyLiteral(markedText(ui().find("channelList")));
        QVERIFY(waitUntil([&] { return markedText(ui().find("rightPanel")) != nullptr; }, kWait));
        verifyLiteral(markedText(ui().find("rightPanel")));
        // The guide excerpt's line is our own markup around the programme's title, which it escapes.
        QVERIFY(waitUntil([&] { return ui().find("excerptRow0") != nullptr; }, kWait));
        QQuickItem *line = ui().find("programLine", ui().find("excerptRow0"));
        QVERIFY(line);
        QVERIFY2(line->property("text").toString().contains(QLatin1String("&lt;img src=")),
                 qPrintable(line->property("text").toString()));
        verifyLiteral(line);
    }

    void coverCards()
    {
        QVERIFY(QMetaObject::invokeMethod(ui().find("homeScreen"), "onClick", Q_ARG(QVariant, 1)));
        QVERIFY(waitUntil([&] { return markedText(ui().find("contentGrid")) != nullptr; }, kWait));
        verifyLiteral(markedText(ui().find("contentGrid")));
    }

    void detailPlot()
    {
        navigator()->openContentDetail(QStringLiteral("movie"), contentBloc().state().movies.first()->id());
        QVERIFY(waitUntil(
            [&] {
                QQuickItem *page = topPage();
                auto *controller =
                    page ? page->property("controller").value<ContentDetailController *>() : nullptr;
                return controller && !controller->loading() && ui().find("detailPlot") &&
                       ui().find("detailPlot")->property("text").toString().startsWith(m_markup);
            },
            kWait));
        verifyLiteral(ui().find("detailPlot"));
        verifyLiteral(markedText(ui().find("detailTitle")));
    }

    // A text item left to guess its format fetches the same kind of picture: once the tracker hears that
    // one, the screens' earlier texts have had their chance, and none asked.
    void nothingReachedTheTracker()
    {
        QQmlComponent probe(qmlEngine(m_window));
        probe.setData(
            QStringLiteral("import QtQuick\nText { text: '<img src=\"http://127.0.0.1:%1/probe\">' }")
                .arg(m_tracker.port())
                .toUtf8(),
            QUrl());
        std::unique_ptr<QObject> text(probe.create());
        QVERIFY2(text, qPrintable(probe.errorString()));
        qobject_cast<QQuickItem *>(text.get())->setParentItem(m_window->contentItem());
        QVERIFY(waitUntil([&] { return m_tracker.paths.contains(QLatin1String("/probe")); }, kWait));
        QVERIFY2(!m_tracker.paths.contains(QLatin1String("/track")), qPrintable(m_tracker.paths.join(u' ')));
    }
};

QTEST_MAIN(TestProviderMarkup)
#include "tst_provider_markup.moc"
