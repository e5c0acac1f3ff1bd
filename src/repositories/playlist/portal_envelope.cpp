/*
 * Posts a scrambled payload wrapped as {"data": ...} to a portal address and waits for the reply
 * as a coroutine. It turns the reply into a PortalReply that holds either a JSON object body or an
 * error text. An idle transfer timeout, a total timer and a size cap bound the wait; each aborts
 * the request.
 */
#include "repositories/playlist/portal_envelope.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <memory>

Q_LOGGING_CATEGORY(lcPortal, "mirelo.portal")

namespace {

// Far above any real answer (a device's playlists and a few word tables); stops a runaway body.
constexpr qint64 kMaxAnswerBytes = 64 * 1024 * 1024;
// A dynamic property that tells the size abort apart from other aborts.
constexpr const char *kTooLarge = "mireloTooLarge";

bool isJsonContentType(const QVariant &header)
{
    // Example: "Application/JSON; charset=utf-8" becomes "application/json". Types such as
    // "application/problem+json" are accepted too.
    const QString type = header.toString().section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    return type == QLatin1String("application/json") || type == QLatin1String("text/json") ||
           type.endsWith(QLatin1String("+json"));
}

} // namespace

QCoro::Task<PortalReply> postPortalEnvelope(QNetworkAccessManager &http, QString url,
                                            QString scrambledPayload, PortalTimeouts timeouts)
{
    PortalReply result;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(int(timeouts.idle.count()));
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("data"), scrambledPayload}}).toJson(QJsonDocument::Compact);

    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        http.post(request, body), [](QNetworkReply *r) { r->deleteLater(); });
    QNetworkReply *raw = reply.get();
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw](qint64 received, qint64) {
        if (received > kMaxAnswerBytes) {
            // An abort alone would report a cancelled request; the property lets the result name
            // the real cause.
            raw->setProperty(kTooLarge, true);
            raw->abort();
        }
    });
    // The total limit aborts the request even while data keeps flowing. The timer is tied to the
    // reply's lifetime.
    QTimer::singleShot(timeouts.total, raw, [raw]() { raw->abort(); });

    co_await reply.get();

    // Checked before error(), since the abort above also sets an error.
    if (reply->property(kTooLarge).toBool()) {
        result.error = QStringLiteral("the answer is too large");
    } else if (reply->error() != QNetworkReply::NoError) {
        result.error = reply->errorString();
    } else if (!isJsonContentType(reply->header(QNetworkRequest::ContentTypeHeader))) {
        result.error = QStringLiteral("the answer is not JSON");
    } else {
        QJsonParseError parseError{};
        const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &parseError);
        if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
            result.error = QStringLiteral("the answer is not a JSON object");
        } else {
            result.isJsonObject = true;
            result.body = document.object();
        }
    }
    if (!result.isJsonObject)
        qCInfo(lcPortal).noquote() << "portal request to" << url << "failed:" << result.error;
    co_return result;
}
