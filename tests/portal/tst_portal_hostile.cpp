#include "display_address.h"
#include "portal_backend.h"
#include "portal_bodies.h"
#include "portal_process.h"
#include "raw_client.h"
#include "repositories/data_encode/data_encode_repository.h"
#include "repositories/data_encode/json_text.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

// The portal against clients that mean harm or misbehave: oversized and slow requests, floods of new
// devices, guessed device keys. Each client address stands for another client (127.0.0.x), since the
// portal's limits count per address.
namespace {

using namespace std::chrono_literals;

// The peak resident memory of a process, in KiB.
qint64 peakMemory(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const auto match =
        QRegularExpression(QStringLiteral("VmHWM:\\s*(\\d+)")).match(QString::fromLatin1(status.readAll()));
    return match.captured(1).toLongLong();
}

} // namespace

class TestPortalHostile : public QObject {
    Q_OBJECT

private:
    TestFolders m_folders;
    PortalBackend m_backend;
    PortalProcess m_portal;

    int port() const { return m_portal.port(); }

    QJsonObject registered(const QString &source, const QString &deviceId)
    {
        const auto client = rawRequest(port(), source, "POST", "/api/playlist_info",
                                       playlistInfoBody(deviceId), "Content-Type: application/json\r\n");
        if (client->status() != 200)
            return {};
        const QString data = QJsonDocument::fromJson(client->body()).object().value("data").toString();
        return DataEncodeRepository().customDecode(data).value_or(QJsonValue()).toObject();
    }

    // A sign-in from `source` with the form's token and cookie, as a browser sends it.
    struct SignInForm {
        QByteArray cookie;
        QString token;
    };
    SignInForm signInForm(const QString &source)
    {
        const auto page = rawRequest(port(), source, "GET", "/mylist");
        return {page->header("Set-Cookie").split(';').value(0),
                QRegularExpression(QStringLiteral("name=\"signin_token\" value=\"([^\"]+)\""))
                    .match(QString::fromUtf8(page->body()))
                    .captured(1)};
    }
    std::unique_ptr<RawClient> signIn(const QString &source, const SignInForm &form, const QString &mac,
                                      const QString &key)
    {
        return rawRequest(port(), source, "POST", "/mylist/signin",
                          formBody({{"signin_token", form.token}, {"mac_address", mac}, {"device_key", key}}),
                          "Content-Type: application/x-www-form-urlencoded\r\nCookie: " + form.cookie +
                              "\r\n");
    }
    static QString message(const QByteArray &page)
    {
        return QRegularExpression(QStringLiteral("<p class=\"error\">([^<]*)</p>"))
            .match(QString::fromUtf8(page))
            .captured(1);
    }

private slots:
    void initTestCase()
    {
        const QString db = m_backend.newDatabase(m_folders, "portal");
        QVERIFY(!db.isEmpty());
        QVERIFY(m_portal.start(db));
    }

    void oversizedBodiesAreRefusedWhileTheyArrive_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<int>("status");
        QTest::newRow("chunked API request") << QByteArray("/api/playlist_info")
                                             << QByteArray("Transfer-Encoding: chunked\r\n") << true << 413;
        QTest::newRow("chunked sign-in form")
            << QByteArray("/mylist/signin") << QByteArray("Transfer-Encoding: chunked\r\n") << true << 413;
        QTest::newRow("chunked, no such path")
            << QByteArray("/nowhere") << QByteArray("Transfer-Encoding: chunked\r\n") << true << 413;
        QTest::newRow("length over the limit") << QByteArray("/api/playlist_info")
                                               << QByteArray("Content-Length: 314572800\r\n") << false << 413;
        QTest::newRow("no length: read until the end")
            << QByteArray("/api/playlist_info") << QByteArray() << false << 411;
        QTest::newRow("compressed, may inflate past the limit")
            << QByteArray("/api/playlist_info")
            << QByteArray("Content-Encoding: gzip\r\nContent-Length: 1000\r\n") << false << 415;
        QTest::newRow("another transfer coding")
            << QByteArray("/api/playlist_info") << QByteArray("Transfer-Encoding: gzip, chunked\r\n") << false
            << 501;
    }

    void oversizedBodiesAreRefusedWhileTheyArrive()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, headers);
        QFETCH(bool, chunked);
        QFETCH(int, status);
        const qint64 peakBefore = peakMemory(m_portal.process().processId());

        RawClient client(QStringLiteral("127.0.0.2"));
        QVERIFY(client.connectTo(port()));
        client.send("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
                    headers + "\r\n");
        const QByteArray data(64 * 1024, 'x');
        const QByteArray piece = chunked ? "10000\r\n" + data + "\r\n" : data;
        // Far more than the portal takes: it must answer before the upload ends.
        const qint64 limit = 64 * 1024 * 1024;
        const qint64 sent = client.upload(piece, limit);
        QVERIFY(client.waitForClose());
        QCOMPARE(client.status(), status);
        QVERIFY2(sent < limit, "the portal read the whole upload before it answered");
        QCOMPARE(client.header("Connection"), QByteArray("close"));
        if (path.startsWith("/api/"))
            QVERIFY(!QJsonDocument::fromJson(client.body()).object().value("error").toString().isEmpty());

        const qint64 growth = peakMemory(m_portal.process().processId()) - peakBefore;
        QVERIFY2(growth < 16 * 1024, qPrintable(QStringLiteral("the portal grew by %1 KiB").arg(growth)));
        QVERIFY(!registered(QStringLiteral("127.0.0.2"), QStringLiteral("WINDOWS-AFTER-UPLOAD")).isEmpty());
    }

    void slowClientsAreCutOffWhileOthersAreServed()
    {
        // Eight clients trickle a byte every half second, four in their headers and four in their bodies.
        std::vector<std::unique_ptr<RawClient>> slow;
        for (int i = 0; i < 8; ++i) {
            auto client = std::make_unique<RawClient>(QStringLiteral("127.0.0.3"));
            QVERIFY(client->connectTo(port()));
            client->send(i < 4 ? QByteArray("POST /api/playlist_info HTTP/1.1\r\nHost: 127.0.0.1\r\n")
                               : QByteArray("POST /api/playlist_info HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                            "Content-Length: 1000\r\n\r\n"));
            slow.push_back(std::move(client));
        }
        QTimer trickle;
        QObject::connect(&trickle, &QTimer::timeout, [&slow] {
            for (std::size_t i = 0; i < slow.size(); ++i)
                slow[i]->send(i < 4 ? "X" : "{");
        });
        trickle.start(500);
        QElapsedTimer elapsed;
        elapsed.start();

        // A ninth client is answered at once.
        RawClient ninth(QStringLiteral("127.0.0.4"));
        QVERIFY(ninth.connectTo(port()));
        const QByteArray body = playlistInfoBody("WINDOWS-NINTH");
        ninth.send(
            "POST /api/playlist_info HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: "
            "application/json\r\nContent-Length: " +
            QByteArray::number(body.size()) + "\r\n\r\n" + body);
        QVERIFY2(ninth.waitForClose(5s), "the ninth client was not answered while eight trickled");
        QVERIFY2(ninth.status() == 200, ninth.body().constData());
        for (const auto &client : slow)
            QVERIFY(!client->closed());

        // The trickling ones are cut off when their time to send the whole request is over.
        QVERIFY(waitUntil(
            [&slow] {
                return std::all_of(slow.begin(), slow.end(),
                                   [](const auto &client) { return client->closed(); });
            },
            30s));
        QVERIFY2(elapsed.elapsed() >= 8000, "cut off before their time was over");
        for (const auto &client : slow)
            QCOMPARE(client->status(), 408);
    }

    void newDevicesAreLimitedPerClient()
    {
        const QString flooder = QStringLiteral("127.0.0.5");
        for (int i = 0; i < 20; ++i)
            QVERIFY(!registered(flooder, QStringLiteral("WINDOWS-FLOOD-%1").arg(i)).isEmpty());
        const auto refused =
            rawRequest(port(), flooder, "POST", "/api/playlist_info", playlistInfoBody("WINDOWS-FLOOD-X"),
                       "Content-Type: application/json\r\n");
        QCOMPARE(refused->status(), 429);
        QVERIFY(refused->header("Retry-After").toInt() > 0);
        QVERIFY(!QJsonDocument::fromJson(refused->body()).object().value("error").toString().isEmpty());

        // Devices already known are still answered, and other clients still register theirs.
        QVERIFY(!registered(flooder, QStringLiteral("WINDOWS-FLOOD-0")).isEmpty());
        QVERIFY(!registered(QStringLiteral("127.0.0.6"), QStringLiteral("WINDOWS-FLOOD-X")).isEmpty());
    }

    void guessedKeysSlowTheGuesserOnly()
    {
        const QJsonObject device = registered(QStringLiteral("127.0.0.7"), QStringLiteral("WINDOWS-GUESSED"));
        const QString mac = device.value("mac_address").toString(),
                      key = device.value("device_key").toString();
        QVERIFY(!mac.isEmpty());
        const QString wrong = key == "000000" ? "111111" : "000000";

        // A known MAC address with wrong keys and an unknown one get the same answers.
        const QString unknownMac = mac.startsWith("02") ? "06:00:00:00:00:01" : "02:00:00:00:00:01";
        const SignInForm guesser = signInForm(QStringLiteral("127.0.0.8"));
        for (const QString &tried : {mac, unknownMac}) {
            QList<int> statuses;
            QStringList messages;
            for (int attempt = 0; attempt < 6; ++attempt) {
                const auto answer = signIn(QStringLiteral("127.0.0.8"), guesser, tried, wrong);
                statuses << answer->status();
                messages << message(answer->body());
            }
            QCOMPARE(statuses, (QList<int>{401, 401, 401, 401, 401, 429}));
            QCOMPARE(messages.first(), QStringLiteral("The MAC address or the device key is wrong."));
        }
        // Even the right key waits there; the owner elsewhere signs in.
        QCOMPARE(signIn(QStringLiteral("127.0.0.8"), guesser, mac, key)->status(), 429);
        const auto owner =
            signIn(QStringLiteral("127.0.0.9"), signInForm(QStringLiteral("127.0.0.9")), mac, key);
        QCOMPARE(owner->status(), 303);
        QVERIFY(owner->header("Set-Cookie").startsWith("mylist_session="));

        // One client trying a few keys on many devices is slowed down too.
        const SignInForm sprayer = signInForm(QStringLiteral("127.0.0.10"));
        int refusedAt = -1;
        for (int n = 0; n < 30 && refusedAt < 0; ++n) {
            const QString other = QStringLiteral("02:00:00:00:01:%1").arg(n, 2, 10, QLatin1Char('0'));
            if (signIn(QStringLiteral("127.0.0.10"), sprayer, other, wrong)->status() == 429)
                refusedAt = n;
        }
        QCOMPARE(refusedAt, 20);
    }

    void signInFormNeedsItsToken()
    {
        const QString source = QStringLiteral("127.0.0.11");
        const QJsonObject device = registered(source, QStringLiteral("WINDOWS-TOKEN"));
        const QString mac = device.value("mac_address").toString(),
                      key = device.value("device_key").toString();
        const SignInForm form = signInForm(source), other = signInForm(source);
        QVERIFY(form.cookie.startsWith("mylist_signin="));
        QVERIFY(form.token != other.token);

        const QList<SignInForm> forged{
            {{}, {}},                         // a form sent from another site: no token, no cookie
            {{}, form.token},                 // the token without its cookie
            {form.cookie, other.token},       // the token of another form
            {"mylist_signin=1.2.3", "1.2.3"}, // a made-up token, in both places
            {"mylist_signin=" + form.token.toLatin1() + "0", form.token + "0"}, // a changed signature
        };
        for (const SignInForm &attempt : forged) {
            const auto answer = signIn(source, attempt, mac, key);
            QCOMPARE(answer->status(), 403);
            QVERIFY(answer->header("Set-Cookie").isEmpty() ||
                    answer->header("Set-Cookie").startsWith("mylist_signin="));
        }
        QCOMPARE(signIn(source, form, mac, key)->status(), 303);
    }

    void shownAddressesHideTheirSecrets_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "http://lists.example/a.m3u"
                               << "http://lists.example/a.m3u";
        QTest::newRow("query") << "http://p.example:8080/get.php?username=al&password=s3cret&type=m3u_plus"
                               << "http://p.example:8080/get.php?username=***&password=***&type=***";
        QTest::newRow("token without a name") << "http://p.example/list?s3cret"
                                              << "http://p.example/list?***";
        QTest::newRow("fragment") << "http://p.example/x#token=s3cret"
                                  << "http://p.example/x#token=***";
        QTest::newRow("password before the host") << "http://al:s3cret@p.example/x.m3u"
                                                  << "http://al:***@p.example/x.m3u";
        QTest::newRow("unparsable: open bracket") << "http://[::1/x?password=s3cret"
                                                  << "http://[::1/x?password=***";
        QTest::newRow("unparsable: spaces and a user") << "http://al:s3 cret@bad host/?key=s3cret;pass=s3cret"
                                                       << "http://al:***@bad host/?key=***;pass=***";
        QTest::newRow("no scheme") << "al:s3cret@p.example/x?password=s3cret"
                                   << "al:***@p.example/x?password=***";
        QTest::newRow("at sign in the path only") << "http://p.example/@me"
                                                  << "http://p.example/@me";
    }

    void shownAddressesHideTheirSecrets()
    {
        QFETCH(QString, address);
        QFETCH(QString, shown);
        QCOMPARE(displayAddress(address), shown);
    }
};

QTEST_GUILESS_MAIN(TestPortalHostile)
#include "tst_portal_hostile.moc"
