#pragma once

#include <QObject>
#include <QString>

#include <chrono>

class QLocalServer;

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

    explicit SingleInstance(const QString &dataPath, QObject *parent = nullptr);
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
    bool askToRaise(std::chrono::milliseconds timeout) const;

    QString m_socketPath;
    QString m_lockPath;
    int m_lockFd = -1;
    QLocalServer *m_server = nullptr;
};
