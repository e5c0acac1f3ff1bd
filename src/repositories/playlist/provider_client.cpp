/*
 * Asks the provider's player API for its login answer with a GET request, bounded by an idle
 * time-out and an overall deadline. It turns the answer into a ProviderLogin, or into a bare
 * Failure that is logged without the address.
 */
#include "repositories/playlist/provider_client.h"

#include <QCoroNetworkReply>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcSelection)

QCoro::Task<Result<ProviderLogin>> ProviderClient::login(QString playerApiUrl)
{
    QNetworkRequest request{QUrl(playerApiUrl)};
    // Qt's transfer timeout restarts with every byte received, which gives the idle limit.
    request.setTransferTimeout(int(m_idleTimeout.count()));
    // The client may be destroyed while the request is awaited; the coroutine then ends with a
    // failure without touching members.
    QPointer<ProviderClient> self(this);
    // Releases the reply with deleteLater on every return path.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        m_http.get(request), [](QNetworkReply *r) { r->deleteLater(); });
    QNetworkReply *raw = reply.get();
    // The timer is bound to the reply, so it dies with it; if it fires first, abort ends the
    // request with an error.
    QTimer::singleShot(m_deadline, raw, [raw]() { raw->abort(); });
    co_await reply.get();
    if (!self)
        co_return Failure{};
    // The address carries the account: the log says how the login failed, never where it went.
    if (reply->error() != QNetworkReply::NoError) {
        qCInfo(lcSelection) << "provider login failed with network error" << int(reply->error()) << "HTTP"
                            << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        co_return Failure{};
    }
    QString error;
    auto answer = ProviderLogin::fromAnswer(reply->readAll(), &error);
    if (!answer) {
        qCInfo(lcSelection).noquote() << "provider login failed:" << error;
        co_return Failure{};
    }
    co_return *answer;
}
