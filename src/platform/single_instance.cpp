/*
 * Keeps one running instance per data folder with a lock file and a local socket in the runtime
 * folder, both named from a hash of the folder's absolute path. claim() tries the lock first. The
 * holder removes any stale socket and listens. A later start connects, sends the raise line and
 * waits for the done line. The listener serves each client under limits on message size, read time
 * and concurrent clients, emitting raiseRequested for a valid request.
 */
#include "platform/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcInstance, "mirelo.platform.instance")

namespace {

const QByteArray kRaise = "raise\n";
const QByteArray kDone = "ok\n";

QString runtimeFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

QString baseName(const QString &dataPath)
{
    // The path is made absolute and cleaned before hashing, so spellings of the same folder share
    // names; only the first 16 hex digits are kept.
    const QByteArray path = QFile::encodeName(QDir::cleanPath(QFileInfo(dataPath).absoluteFilePath()));
    return QStringLiteral("mirelo-") +
           QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(16));
}

} // namespace

SingleInstance::SingleInstance(const QString &dataPath, QObject *parent) : SingleInstance(dataPath, Limits{}, parent)
{
}

SingleInstance::SingleInstance(const QString &dataPath, Limits limits, QObject *parent)
    : QObject(parent), m_socketPath(socketPath(dataPath)),
      m_lockPath(runtimeFolder() + QLatin1Char('/') + baseName(dataPath) + QStringLiteral(".lock")),
      m_limits(limits)
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close(); // removes the socket file
    // The lock file is unlinked while still held, so a process that locks the old file next sees
    // its inode gone from disk and retries.
    if (m_lockFd >= 0) {
        ::unlink(QFile::encodeName(m_lockPath).constData());
        ::close(m_lockFd);
    }
}

QString SingleInstance::socketPath(const QString &dataPath)
{
    return runtimeFolder() + QLatin1Char('/') + baseName(dataPath) + QStringLiteral(".socket");
}

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds answerTimeout)
{
    if (takeLock()) {
        listen();
        return Claim::First;
    }
    return askToRaise(answerTimeout) ? Claim::HandedOver : Claim::NoAnswer;
}

// flock, and the lock file checked to still be the one on disk: its owner unlinks it when it ends.
bool SingleInstance::takeLock()
{
    const QByteArray path = QFile::encodeName(m_lockPath);
    // A lock on a file its owner has since unlinked protects nothing. The inode check catches
    // this, and the path is reopened, at most 5 times.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            // Without a usable runtime folder the store locks still keep a second process off the data.
            qCWarning(lcInstance, "cannot create %s; a second start will not find this window",
                      path.constData());
            return true;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        struct stat held {
        }, onDisk{};
        if (::fstat(fd, &held) == 0 && ::stat(path.constData(), &onDisk) == 0 &&
            held.st_ino == onDisk.st_ino && held.st_dev == onDisk.st_dev) {
            m_lockFd = fd;
            return true;
        }
        ::close(fd);
    }
    return false;
}

void SingleInstance::listen()
{
    // Holding the lock, any socket file left here belongs to an instance that died.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    // Only the same user may connect.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        qCWarning(lcInstance, "cannot listen on %s: %s", qPrintable(m_socketPath),
                  qPrintable(m_server->errorString()));
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = m_server->nextPendingConnection())
            serve(peer);
    });
}

// One client: a single short line within the read deadline, else it is dropped. The socket never holds
// more than one request's worth, whatever the client sends.
void SingleInstance::serve(QLocalSocket *peer)
{
    connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    // The count drops only when a socket is destroyed, so every exit path below ends in
    // deleteLater.
    if (m_clients >= m_limits.maxClients) {
        qCWarning(lcInstance, "too many clients on the instance socket; one turned away");
        peer->abort();
        peer->deleteLater();
        return;
    }
    ++m_clients;
    connect(peer, &QObject::destroyed, this, [this] { --m_clients; });
    // Caps what Qt buffers at maxMessage bytes, so bytesAvailable cannot grow past it while a line
    // is awaited.
    peer->setReadBufferSize(m_limits.maxMessage);
    auto *deadline = new QTimer(peer);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, peer, [peer] {
        qCWarning(lcInstance, "a client of the instance socket sent no request in time");
        peer->abort();
        peer->deleteLater();
    });
    deadline->start(m_limits.readDeadline);
    connect(peer, &QLocalSocket::readyRead, this, [this, peer, deadline] {
        if (!peer->canReadLine()) {
            // With the default 64, a full buffer without a newline can never complete and is
            // dropped. A shorter partial line waits for more data or the deadline.
            if (peer->bytesAvailable() >= m_limits.maxMessage) {
                qCWarning(lcInstance, "a client of the instance socket sent an overlong request");
                peer->abort();
                peer->deleteLater();
            }
            return;
        }
        deadline->stop();
        // readLine reads at most maxSize - 1 bytes, so the + 1 admits a full maxMessage-byte line.
        const QByteArray line = peer->readLine(m_limits.maxMessage + 1);
        // Any other line gets no answer and is simply disconnected.
        if (line == kRaise) {
            qCInfo(lcInstance, "raise requested by a second start");
            emit raiseRequested();
            peer->write(kDone);
            peer->flush();
        }
        peer->disconnectFromServer();
    });
}

// The first instance may still be starting (lock taken, socket not yet there): retry until the deadline.
bool SingleInstance::askToRaise(std::chrono::milliseconds timeout) const
{
    const QDeadlineTimer deadline(timeout);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(int(deadline.remainingTime()))) {
            socket.write(kRaise);
            socket.flush();
            QByteArray answer;
            // Reads until a newline, the deadline, or no more data; only an answer starting with
            // the done line counts.
            while (!answer.contains('\n') && !deadline.hasExpired() &&
                   (socket.bytesAvailable() > 0 || socket.waitForReadyRead(int(deadline.remainingTime()))))
                answer += socket.readAll();
            // A connection that answers wrongly or not at all returns false without another
            // attempt.
            return answer.startsWith(kDone);
        }
        // A refused connection, as before the first instance listens, is retried every 50 ms.
        QThread::msleep(50);
    }
    return false;
}
