/*
 * Sends one HTTP request through the given manager and waits for it to finish, then hands back the
 * status, the body and the raw Location and Set-Cookie headers. Redirects and cookies are left to
 * the test, which reads Set-Cookie and passes the cookie back in the next call.
 */
#pragma once

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include "wait.h"

// `status` stays 0 when the reply carries no HTTP status, as when the connection fails.
struct HttpResult {
    int status = 0;
    QByteArray body;
    QByteArray location;
    QByteArray setCookie;
};

// One request without following redirects and without a cookie jar, so a test sees every answer as sent.
inline HttpResult httpRequest(QNetworkAccessManager &http, const QByteArray &method, const QString &url,
                              const QByteArray &body = {}, const QByteArray &contentType = {},
                              const QByteArray &cookie = {})
{
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Aborts the request once no data moves for 30 seconds, so a stalled server cannot hang the
    // test.
    request.setTransferTimeout(30000);
    if (!contentType.isEmpty())
        request.setRawHeader("Content-Type", contentType);
    if (!cookie.isEmpty())
        request.setRawHeader("Cookie", cookie);
    QNetworkReply *reply = http.sendCustomRequest(request, method, body);
    auto finished = [](QNetworkReply *r) -> QCoro::Task<> { co_await r; };
    bounded::waitFor(finished(reply));
    HttpResult result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                      reply->rawHeader("Location"), reply->rawHeader("Set-Cookie")};
    reply->deleteLater();
    return result;
}
