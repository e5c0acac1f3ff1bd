/*
 * Starts the demo provider as a child process and builds the addresses and account that tests use
 * to reach it. start must succeed first, because base, playerApiUrl, account and stats all build
 * on the address it reads from the process's first output line. The destructor kills the process
 * if it still runs.
 */
#pragma once

#include "models/provider_account.h"

#include "test_folders.h"

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTest>
#include "wait.h"

// Runs mirelo-demo-provider on a free loopback port for one test and stops it afterwards.
class DemoProviderProcess {
public:
    ~DemoProviderProcess() { stop(); }

    bool start(const QStringList &options = {})
    {
        m_process.setProgram(binPath(QStringLiteral("mirelo-demo-provider")));
        // Port 0 leaves the choice of a free port to the server, which then prints its base
        // address as its first line.
        m_process.setArguments(QStringList{QStringLiteral("serve"), QStringLiteral("--port"),
                                           QStringLiteral("0"), QStringLiteral("--parent-watch")} +
                               options);
        // Only standard error is forwarded to the test's output; standard output stays readable
        // for the address line.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        // Waits until a whole line is buffered, up to 20 s for each read; silence means failure.
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(20000))
                return false;
        }
        m_base = QString::fromUtf8(m_process.readLine()).trimmed();
        // Only a loopback http address counts as a successful start.
        return m_base.startsWith(QLatin1String("http://127.0.0.1:"));
    }

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            // Kill stops it at once, without waiting for a graceful exit.
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    QString base() const { return m_base; }
    QString playerApiUrl(const QString &user = QStringLiteral("demo"),
                         const QString &password = QStringLiteral("demo")) const
    {
        return m_base + QStringLiteral("/player_api.php?username=") + user + QStringLiteral("&password=") +
               password;
    }

    // The simulator's account as a selection makes it after a good login: reached through the player API.
    ProviderAccount account(const QString &user = QStringLiteral("demo"),
                            const QString &password = QStringLiteral("demo")) const
    {
        ProviderAccount::Fields fields;
        fields.playlistUrl = m_base + QStringLiteral("/get.php?username=") + user + QStringLiteral("&password=") +
                             password;
        fields.server = m_base;
        fields.username = user;
        fields.password = password;
        fields.playerApiUrl = playerApiUrl(user, password);
        return ProviderAccount(std::move(fields));
    }

    // Requests the simulator served since the last reset, by action or path kind.
    QJsonObject stats(bool reset = false)
    {
        QNetworkAccessManager http;
        QNetworkReply *reply = http.get(
            QNetworkRequest(QUrl(m_base + QStringLiteral("/demo/stats") + (reset ? "?reset=1" : ""))));
        // After 20 s without an answer the body may be empty or not JSON, and the result is then
        // an empty object.
        bounded::waitFor(qCoro(reply).waitForFinished(std::chrono::seconds(20)));
        reply->deleteLater();
        return QJsonDocument::fromJson(reply->readAll()).object();
    }

private:
    QProcess m_process;
    QString m_base;
};
