#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include "rate_limiter.h"

#include <chrono>
#include <optional>

class PortalDatabase;
class WordTables;
struct PlaylistRecord;

// The device API. Each call takes the raw request body (the envelope {"data": scrambled payload}) and gives
// the status and JSON body to answer: {"data": scrambled answer} on success, {"error": text} otherwise.
// A request that cannot be read changes nothing.
class PortalApi {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        std::chrono::seconds retryAfter{0}; // for 429
    };

    // New devices one client address may register: a burst, then one more every refill period.
    static constexpr int kNewDevicesBurst = 20;
    static constexpr std::chrono::seconds kNewDeviceRefill{30};

    PortalApi(PortalDatabase &database, const WordTables &words)
        : m_database(database), m_words(words),
          m_newDevices(database, QStringLiteral("new-device"), kNewDevicesBurst, kNewDeviceRefill)
    {
    }

    // `client` is the address the request came from: registering new devices is limited per client.
    Answer playlistInfo(const QByteArray &requestBody, const QString &client);
    Answer updatePlaylist(const QByteArray &requestBody);
    Answer changeParentPin(const QByteArray &requestBody);

    static QJsonObject playlistJson(const PlaylistRecord &record);
    static Answer error(int status, const QString &message);

private:
    // The unscrambled payload object, or the error answer in `failure`.
    std::optional<QJsonObject> readPayload(const QByteArray &requestBody, Answer *failure) const;
    Answer scrambled(const QByteArray &json) const;
    std::optional<Answer> playlistsAnswer(qint64 device);

    PortalDatabase &m_database;
    const WordTables &m_words;
    RateLimiter m_newDevices;
};
