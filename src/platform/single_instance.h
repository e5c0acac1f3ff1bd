#pragma once

#include <QObject>
#include <QString>

#include <chrono>

class QLocalServer;
class QLocalSocket;

// One window per data folder. The first start holds a lock and listens on a local socket, both named from
// the data folder (so instances with different data folders, as in parallel tests, never meet); a later
// start asks it through the socket to raise its window instead of opening a second one.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        First,      // this process holds the data folder: start normally
        HandedOver, // the running instance took the request: exit 0
        NoAnswer,   // an instance holds the data folder but did not answer in time: exit 1
    };

    // What a client of the socket may cost: any same-user process can connect.
    struct Limits {
        qsizetype maxMessage = 64;                      // bytes of one request, its newline included
        std::chrono::milliseconds readDeadline{2000};   // from connecting to a whole request
        int maxClients = 8;                             // connected at once; more are turned away
    };

    explicit SingleInstance(const QString &dataPath, QObject *parent = nullptr);
    SingleInstance(const QString &dataPath, Limits limits, QObject *parent = nullptr);
    ~SingleInstance() override;

    Claim claim(std::chrono::milliseconds answerTimeout = std::chrono::seconds(2));

    // The socket's full path: in the runtime folder, named from a hash of the data folder's path (a
    // socket path is limited to about a hundred bytes).
    static QString socketPath(const QString &dataPath);

signals:
    // Another start asked for the window.
    void raiseRequested();

private:
    bool takeLock();
    void listen();
    void serve(QLocalSocket *peer);
    bool askToRaise(std::chrono::milliseconds timeout) const;

    QString m_socketPath;
    QString m_lockPath;
    int m_lockFd = -1;
    QLocalServer *m_server = nullptr;
    Limits m_limits;
    int m_clients = 0;
};
