#include "platform/single_instance.h"

#include "test_folders.h"

#include <QFuture>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <QtConcurrent>

#include <algorithm>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

// The running instance's socket against real local clients that misbehave: a request that never ends, a
// client that says nothing, a crowd of idle clients. Each is dropped, and a real second start still gets its
// answer afterwards.
class TestSingleInstance : public QObject {
    Q_OBJECT

    static constexpr int kWait = 10000;

    // A second start, as main() makes it, from a thread of its own: it blocks while this thread answers.
    static SingleInstance::Claim secondStart(const QString &dataPath)
    {
        QFuture<SingleInstance::Claim> claim = QtConcurrent::run([dataPath] {
            SingleInstance second(dataPath);
            return second.claim(5s);
        });
        if (!QTest::qWaitFor([&] { return claim.isFinished(); }, kWait))
            return SingleInstance::Claim::NoAnswer; // the thread still ends on its own deadline
        return claim.result();
    }

    static std::unique_ptr<QLocalSocket> connectClient(const QString &dataPath)
    {
        auto client = std::make_unique<QLocalSocket>();
        client->connectToServer(SingleInstance::socketPath(dataPath));
        return client;
    }

private slots:
    void overlongRequestIsDropped()
    {
        TestFolders folders;
        SingleInstance first(folders.path(QStringLiteral("data")));
        QCOMPARE(first.claim(), SingleInstance::Claim::First);
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);

        auto client = connectClient(folders.path(QStringLiteral("data")));
        QVERIFY(client->waitForConnected(kWait));
        // 64 MiB without a newline, written as the server takes it.
        const QByteArray piece(1 << 20, 'x');
        for (int i = 0; i < 64 && client->state() == QLocalSocket::ConnectedState; ++i) {
            client->write(piece);
            QTRY_VERIFY_WITH_TIMEOUT(client->bytesToWrite() < piece.size() ||
                                         client->state() != QLocalSocket::ConnectedState,
                                     kWait);
        }
        QTRY_COMPARE_WITH_TIMEOUT(client->state(), QLocalSocket::UnconnectedState, kWait);
        QCOMPARE(raised.size(), 0);

        QCOMPARE(secondStart(folders.path(QStringLiteral("data"))), SingleInstance::Claim::HandedOver);
        QCOMPARE(raised.size(), 1);
    }

    void silentClientIsDroppedAtTheDeadline()
    {
        TestFolders folders;
        SingleInstance first(folders.path(QStringLiteral("data")), SingleInstance::Limits{64, 300ms, 8});
        QCOMPARE(first.claim(), SingleInstance::Claim::First);
        auto silent = connectClient(folders.path(QStringLiteral("data")));
        QVERIFY(silent->waitForConnected(kWait));
        auto halfLine = connectClient(folders.path(QStringLiteral("data")));
        QVERIFY(halfLine->waitForConnected(kWait));
        halfLine->write("rai");
        QTRY_COMPARE_WITH_TIMEOUT(silent->state(), QLocalSocket::UnconnectedState, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(halfLine->state(), QLocalSocket::UnconnectedState, kWait);
        QCOMPARE(secondStart(folders.path(QStringLiteral("data"))), SingleInstance::Claim::HandedOver);
    }

    void clientsBeyondTheCapAreTurnedAway()
    {
        TestFolders folders;
        SingleInstance first(folders.path(QStringLiteral("data")), SingleInstance::Limits{64, 60s, 4});
        QCOMPARE(first.claim(), SingleInstance::Claim::First);
        std::vector<std::unique_ptr<QLocalSocket>> idle;
        for (int i = 0; i < 40; ++i) {
            idle.push_back(connectClient(folders.path(QStringLiteral("data"))));
            QVERIFY(idle.back()->waitForConnected(kWait));
        }
        const auto connected = [&] {
            return std::count_if(idle.begin(), idle.end(), [](const auto &client) {
                return client->state() == QLocalSocket::ConnectedState;
            });
        };
        QTRY_COMPARE_WITH_TIMEOUT(connected(), 4, kWait);

        // Once the idle ones go, a second start is answered again.
        idle.clear();
        QTRY_COMPARE_WITH_TIMEOUT(secondStart(folders.path(QStringLiteral("data"))),
                                  SingleInstance::Claim::HandedOver, 3 * kWait);
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
