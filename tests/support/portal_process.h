#pragma once

#include "test_folders.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <sys/prctl.h>

// A real mirelo-portal on 127.0.0.1 with a port of its own choosing, stopped when this object goes.
class PortalProcess {
public:
    ~PortalProcess() { stop(); }

    // `extra`: further serve options.
    bool start(const QString &databasePath, const QStringList &extra = {})
    {
        m_process.setProgram(binPath(QStringLiteral("mirelo-portal")));
        m_process.setArguments(QStringList{QStringLiteral("serve"), QStringLiteral("--listen"),
                                           QStringLiteral("127.0.0.1:0"), QStringLiteral("--db"),
                                           databasePath} +
                               extra);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        // Should the test itself die, the portal goes with it.
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        // The portal names its port on its first line once it accepts connections.
        const QRegularExpression line(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)/"));
        QDeadlineTimer deadline(30000);
        QByteArray output;
        while (!deadline.hasExpired()) {
            if (!m_process.canReadLine() && !m_process.waitForReadyRead(int(deadline.remainingTime())))
                break;
            output += m_process.readLine();
            const auto match = line.match(QString::fromUtf8(output));
            if (match.hasMatch()) {
                m_port = match.captured(1).toInt();
                return true;
            }
        }
        return false;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(30000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    int port() const { return m_port; }
    QString apiBase() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(m_port); }
    QString webBase() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    int m_port = 0;
};

struct CommandResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs mirelo-portal with `args` (an admin command) and `input` on its standard input.
inline CommandResult runPortalCommand(const QStringList &args, const QByteArray &input = {})
{
    QProcess process;
    process.start(binPath(QStringLiteral("mirelo-portal")), args);
    process.waitForStarted(10000);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(30000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}
