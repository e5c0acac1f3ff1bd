#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <chrono>

class QNetworkAccessManager;

// How long one portal request may take. A base that accepts the connection and then stays silent must not
// hold the splash screen forever: without data for `idle`, or after `total` overall, the request fails.
struct PortalTimeouts {
    std::chrono::milliseconds idle{15000};
    std::chrono::milliseconds total{45000};
};

struct PortalReply {
    bool isJsonObject = false; // the answer body was a JSON object (only then is `body` set)
    QJsonObject body;
    QString error; // why the request failed, for the log; never holds the payload
};

// POSTs the portal's envelope {"data": scrambledPayload} as JSON to `url`. Never throws; a connection
// failure, an HTTP error status, a time-out or an answer that is not a JSON object all give
// isJsonObject false.
QCoro::Task<PortalReply> postPortalEnvelope(QNetworkAccessManager &http, QString url,
                                            QString scrambledPayload, PortalTimeouts timeouts);
