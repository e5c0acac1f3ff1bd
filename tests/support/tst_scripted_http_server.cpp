#include "scripted_http_server.h"
#include "wait.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

// The scripted server's answers that no other test reads to the end: by path, and a body without end.
class TestScriptedHttpServer : public QObject {
    Q_OBJECT

    QNetworkAccessManager m_http;

    QByteArray get(const QString &address)
    {
        QNetworkReply *reply = m_http.get(QNetworkRequest(QUrl(address)));
        bounded::waitFor(qCoro(reply).waitForFinished(std::chrono::seconds(20)));
        reply->deleteLater();
        return reply->readAll();
    }

private slots:
    void answersByPath()
    {
        ScriptedHttpServer server([](const QByteArray &target, const QByteArray &) {
            return ScriptedHttpServer::Answer{.body = "script " + target};
        });
        server.route("/a", {.body = "route a"});
        QCOMPARE(get(server.origin() + "/a?x=1"), QByteArray("route a"));
        QCOMPARE(get(server.origin() + "/a"), QByteArray("route a"));
        QCOMPARE(get(server.origin() + "/b"), QByteArray("script /b"));
        QCOMPARE(server.targets(), (QList<QByteArray>{"/a?x=1", "/a", "/b"}));
    }

    // The body goes on for as long as the client reads, in chunks of the fill, with no newline.
    void endlessBody()
    {
        ScriptedHttpServer server{ScriptedHttpServer::Answer{.body = "[", .endless = true}};
        QNetworkReply *reply = m_http.get(QNetworkRequest(QUrl(server.origin() + "/logo.png")));
        QByteArray received;
        connect(reply, &QNetworkReply::readyRead, this, [&] { received += reply->readAll(); });
        QVERIFY(waitUntil([&] { return received.size() > (8 << 20); }));
        reply->abort();
        reply->deleteLater();
        QVERIFY(received.startsWith("[ "));
        QVERIFY(!received.contains('\n'));
        QCOMPARE(received.count(' '), received.size() - 1);
    }
};

QTEST_GUILESS_MAIN(TestScriptedHttpServer)
#include "tst_scripted_http_server.moc"
