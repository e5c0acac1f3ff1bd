#pragma once

#include "models/failure.h"
#include "repositories/playlist/provider_login.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include <chrono>

// The provider's login, asked of a player-API address: the provider's clock and the account's expiry.
class ProviderClient : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // A failure (no connection, an error status, an answer that is not a login answer) carries no message:
    // a playlist whose login fails is used as an M3U playlist, and nothing is told.
    QCoro::Task<Result<ProviderLogin>> login(QString playerApiUrl);

    // A login fails when no data arrives for this long, or when it has not ended by the deadline (the idle
    // time restarts with every byte).
    void setLoginIdleTimeout(std::chrono::milliseconds timeout) { m_idleTimeout = timeout; }
    void setLoginDeadline(std::chrono::milliseconds deadline) { m_deadline = deadline; }

private:
    QNetworkAccessManager m_http;
    std::chrono::milliseconds m_idleTimeout{30000};
    std::chrono::milliseconds m_deadline{30000};
};
