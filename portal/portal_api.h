#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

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
    };

    PortalApi(PortalDatabase &database, const WordTables &words) : m_database(database), m_words(words) {}

    Answer playlistInfo(const QByteArray &requestBody);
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
};
