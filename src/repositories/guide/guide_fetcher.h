#pragma once

#include "guide_database.h"

#include <QByteArrayView>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>

class QNetworkAccessManager;

// What one guide download may cost: a source names its own size and pace, and is trusted with neither.
struct GuideFetchLimits {
    qint64 maxBytes = qint64(4) << 30; // of body as received
    std::chrono::milliseconds deadline = std::chrono::minutes(30);
    std::chrono::milliseconds idle = std::chrono::seconds(60); // without a byte
};

struct GuideFetchResult {
    enum class Status { Fetched, NotModified, Failed };
    Status status = Status::Failed;
    GuideValidators validators; // what to send next time (Fetched)
    QString error;              // for the user; never holds the address's query or user part
    qint64 bytes = 0;
};

// Reads a guide source, a file or an http(s) address, and hands its body on in pieces as they arrive; an
// address is asked with the validators of the last answer, and an unchanged guide ends as NotModified
// without a body.
class GuideFetcher {
public:
    using Sink = std::function<bool(QByteArrayView)>; // false stops the transfer

    explicit GuideFetcher(QNetworkAccessManager &network) : m_network(network) {}

    QCoro::Task<GuideFetchResult> fetch(QString source, GuideValidators known, GuideFetchLimits limits,
                                        Sink sink);

    // The source as it may be shown: no query, no user part.
    static QString displayName(const QString &source);

private:
    QNetworkAccessManager &m_network;
};
