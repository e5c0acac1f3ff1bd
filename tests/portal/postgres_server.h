#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <optional>

#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

// A PostgreSQL server of the test's own on 127.0.0.1 with a free port, in a temporary folder, stopped and
// removed when this object goes. PostgreSQL refuses to run as root: when the test is root, the server runs
// as the unprivileged user "nobody" in a folder owned by it. The one role, "mirelo", signs in with a
// random password that only the pass file named by PGPASSFILE holds, the way an operator gives it to the
// portal; the test's own environment gets PGPASSFILE, so every process it starts finds the password.
class PostgresServer {
public:
    ~PostgresServer()
    {
        stop();
        if (!m_root.isEmpty())
            QDir(m_root).removeRecursively();
    }

    bool start()
    {
        if (m_root.isEmpty() && !initialize())
            return false;
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (m_port == 0 || attempt > 0)
                m_port = freePort();
            if (!writePassFile())
                return false;
            if (run())
                return true;
        }
        return false;
    }

    // A fast shutdown: connected clients are cut off, as when the server goes away.
    void stop()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_server.processId()), SIGINT);
        if (!m_server.waitForFinished(30000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }

    // Starts again on the same folder and port, after stop().
    bool restart() { return run(); }

    QString connection(const QString &database) const
    {
        return QStringLiteral("postgresql://mirelo@127.0.0.1:%1/%2").arg(m_port).arg(database);
    }

    // A new, empty database.
    bool createDatabase(const QString &name)
    {
        return query(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1").arg(name)).has_value();
    }

    // Runs one SQL command as the role "mirelo" on `database`; its output on success, else nothing.
    std::optional<QString> query(const QString &database, const QString &sql)
    {
        QProcess client;
        client.start(binary("psql"),
                     {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                      QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"),
                      connection(database), QStringLiteral("-c"), sql});
        if (!client.waitForFinished(60000) || client.exitStatus() != QProcess::NormalExit ||
            client.exitCode() != 0) {
            qWarning("psql failed: %s", client.readAllStandardError().constData());
            return std::nullopt;
        }
        return QString::fromUtf8(client.readAllStandardOutput()).trimmed();
    }

    int port() const { return m_port; }
    // Keeps fsync on, as a production server would (tests turn it off for speed).
    void setDurable(bool durable) { m_durable = durable; }

private:
    static QString binDir()
    {
        if (qEnvironmentVariableIsSet("MIRELO_PG_BINDIR"))
            return qEnvironmentVariable("MIRELO_PG_BINDIR");
        QStringList versions =
            QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(versions.begin(), versions.end(),
                  [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
        return versions.isEmpty() ? QString()
                                  : QStringLiteral("/usr/lib/postgresql/%1/bin").arg(versions.first());
    }
    static QString binary(const char *name) { return binDir() + QLatin1Char('/') + QLatin1String(name); }

    static int freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        return probe.serverPort();
    }

    // Runs as the unprivileged owner of the folder; dies with the test.
    void prepare(QProcess &process) const
    {
        const uid_t uid = m_uid;
        const gid_t gid = m_gid;
        process.setChildProcessModifier([uid, gid] {
            if (::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
                ::_exit(127);
            // Changing the user clears it, so it comes after.
            ::prctl(PR_SET_PDEATHSIG, SIGINT);
        });
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        environment.remove(QStringLiteral("PGPASSFILE"));
        process.setProcessEnvironment(environment);
    }

    bool initialize()
    {
        m_uid = ::geteuid();
        m_gid = ::getegid();
        if (m_uid == 0) {
            const passwd *nobody = ::getpwnam("nobody");
            if (!nobody)
                return false;
            m_uid = nobody->pw_uid;
            m_gid = nobody->pw_gid;
        }
        QByteArray root = QDir::tempPath().toUtf8() + "/mirelo-pg-XXXXXX";
        if (!::mkdtemp(root.data()))
            return false;
        m_root = QString::fromUtf8(root);
        if (::chown(root.constData(), m_uid, m_gid) != 0)
            return false;
        m_password = QString::fromLatin1(QByteArray::number(QRandomGenerator::system()->generate64(), 16) +
                                         QByteArray::number(QRandomGenerator::system()->generate64(), 16));
        // The first password, for initdb only; readable by the server's user alone.
        const QString passwordFile = m_root + QStringLiteral("/initial-password");
        QFile file(passwordFile);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        file.write(m_password.toUtf8() + '\n');
        file.close();
        if (::chown(passwordFile.toUtf8().constData(), m_uid, m_gid) != 0)
            return false;

        QProcess initdb;
        prepare(initdb);
        initdb.start(binary("initdb"),
                     {QStringLiteral("-D"), m_root + QStringLiteral("/data"), QStringLiteral("-U"),
                      QStringLiteral("mirelo"), QStringLiteral("--auth=scram-sha-256"),
                      QStringLiteral("--pwfile=") + passwordFile, QStringLiteral("-E"),
                      QStringLiteral("UTF8"), QStringLiteral("--no-locale"), QStringLiteral("--no-sync")});
        const bool done = initdb.waitForFinished(120000) && initdb.exitStatus() == QProcess::NormalExit &&
                          initdb.exitCode() == 0;
        QFile::remove(passwordFile);
        if (!done)
            qWarning("initdb failed: %s", initdb.readAllStandardError().constData());
        return done;
    }

    bool writePassFile()
    {
        if (!m_passDir.isValid())
            return false;
        const QString path = m_passDir.filePath(QStringLiteral("pgpass"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        file.write(QStringLiteral("127.0.0.1:%1:*:mirelo:%2\n").arg(m_port).arg(m_password).toUtf8());
        file.close();
        qputenv("PGPASSFILE", path.toUtf8());
        return true;
    }

    bool run()
    {
        const QString log = m_root + QStringLiteral("/server.log");
        QFile::remove(log);
        prepare(m_server);
        m_server.setStandardOutputFile(QProcess::nullDevice());
        m_server.setStandardErrorFile(log);
        QStringList arguments{QStringLiteral("-D"), m_root + QStringLiteral("/data"),
                              QStringLiteral("-p"), QString::number(m_port),
                              QStringLiteral("-k"), m_root,
                              QStringLiteral("-c"), QStringLiteral("listen_addresses=127.0.0.1"),
                              QStringLiteral("-c"), QStringLiteral("max_connections=200")};
        // A test's server never outlives a crash of the machine.
        if (!m_durable)
            arguments << QStringLiteral("-c") << QStringLiteral("fsync=off");
        m_server.start(binary("postgres"), arguments);
        if (!m_server.waitForStarted(10000))
            return false;
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && m_server.state() == QProcess::Running) {
            QFile file(log);
            if (file.open(QIODevice::ReadOnly) &&
                file.readAll().contains("database system is ready to accept connections"))
                return true;
            m_server.waitForFinished(50);
        }
        QFile file(log);
        file.open(QIODevice::ReadOnly);
        qWarning("postgres did not start: %s", file.readAll().right(2000).constData());
        stop();
        return false;
    }

    QString m_root;
    QTemporaryDir m_passDir;
    QString m_password;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    int m_port = 0;
    bool m_durable = false;
    QProcess m_server;
};
