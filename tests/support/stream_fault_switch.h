/*
 * Both functions send one GET to the simulator's stream-fault endpoint through a short-lived
 * network manager and wait for it under a 20-second limit. They return true only when the reply
 * has finished with no network error.
 */
#pragma once

#include "demo_provider_process.h"
#include "wait.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

// Flips the simulator's switch for one stream ("live/3", "movie/5", "series/7"): "404", "stall", "reset"
// (each once an answer reaches byte `afterBytes`) or "none" to heal it.
[[nodiscard]] inline bool setStreamFault(const DemoProviderProcess &provider, const QString &stream,
                                         const QString &mode, qint64 afterBytes = 0)
{
    QUrl url(provider.base() + QStringLiteral("/demo/stream-fault"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("stream"), stream);
    query.addQueryItem(QStringLiteral("mode"), mode);
    query.addQueryItem(QStringLiteral("after_bytes"), QString::number(afterBytes));
    url.setQuery(query);
    QNetworkAccessManager http;
    QNetworkReply *reply = http.get(QNetworkRequest(url));
    // If 20 seconds pass first, the reply is still unfinished, so isFinished makes the result
    // false.
    bounded::waitFor(qCoro(reply).waitForFinished(std::chrono::seconds(20)));
    reply->deleteLater();
    return reply->isFinished() && reply->error() == QNetworkReply::NoError;
}

// Heals every stream.
[[nodiscard]] inline bool healStreams(const DemoProviderProcess &provider)
{
    QNetworkAccessManager http;
    QNetworkReply *reply =
        http.get(QNetworkRequest(QUrl(provider.base() + QStringLiteral("/demo/stream-fault?reset=1"))));
    // As in setStreamFault, an unfinished or failed reply gives false, which [[nodiscard]] keeps
    // callers from ignoring.
    bounded::waitFor(qCoro(reply).waitForFinished(std::chrono::seconds(20)));
    reply->deleteLater();
    return reply->isFinished() && reply->error() == QNetworkReply::NoError;
}
