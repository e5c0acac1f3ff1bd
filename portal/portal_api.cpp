/*
 * Answers the device-facing portal requests. Each request body is a JSON object whose "data" text
 * `portal_scrambler` decodes into a JSON object; `readPayload` does that and turns each failure
 * into a 400. The handlers then check every member before touching `PortalDatabase`. Success
 * answers are scrambled back into a "data" member, while errors are sent as plain `{"error": ...}`
 * JSON. `playlistInfo` finds or registers a device by its device id, limiting new registrations
 * per client key. `updatePlaylist` and `changeParentPin` find a device by MAC address.
 */
#include "portal_api.h"

#include "client_key.h"
#include "portal_database.h"
#include "portal_scrambler.h"
#include "word_tables.h"

#include <QJsonDocument>

#include <cmath>

namespace {

// Far above anything a device sends; keeps one request from filling the database.
constexpr qsizetype kMaxText = 4096;
constexpr qsizetype kMaxPlaylistsPerRequest = 200;

// A member that must be text: the error message when it is missing, not text, empty or too long.
std::optional<QString> badText(const QJsonObject &object, const QString &key, bool allowEmpty = false,
                               qsizetype maxLength = kMaxText)
{
    // The checks run in this order: missing, not text, empty, too long. The length is counted in
    // `QString` units, so 4096 is a count of UTF-16 code units.
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return QStringLiteral("the member %1 is missing").arg(key);
    if (!value.isString())
        return QStringLiteral("the member %1 must be a text").arg(key);
    if (!allowEmpty && value.toString().isEmpty())
        return QStringLiteral("the member %1 is empty").arg(key);
    if (value.toString().size() > maxLength)
        return QStringLiteral("the member %1 is too long").arg(key);
    return std::nullopt;
}

// Optional text member: absent gives "".
std::optional<QString> badOptionalText(const QJsonObject &object, const QString &key)
{
    // An explicit JSON null is treated like an absent member; a present text may be empty but is
    // still bounded by `kMaxText`.
    if (!object.contains(key) || object.value(key).isNull())
        return std::nullopt;
    return badText(object, key, true);
}

bool hasControlCharacters(const QString &text)
{
    for (QChar c : text) {
        // `Other_Control` also covers tab and newline, so those are refused as well.
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

// Playlist ids are whole numbers, sent as text or as numbers.
std::optional<qint64> playlistId(const QJsonValue &id)
{
    // A text id must parse entirely as a whole number above zero: "42" gives 42, while "0", "-3"
    // and "4x" are refused.
    if (id.isString()) {
        bool ok = false;
        const qint64 number = id.toString().toLongLong(&ok);
        return ok && number > 0 ? std::optional(number) : std::nullopt;
    }
    const double number = id.toDouble(-1);
    if (id.isDouble() && number >= 1 && number <= 9.0e15 && number == std::trunc(number))
        return qint64(number);
    return std::nullopt;
}

} // namespace

PortalApi::Answer PortalApi::error(int status, const QString &message)
{
    // Errors are left unscrambled, so they can be read without decoding.
    return {status,
            QJsonDocument(QJsonObject{{QStringLiteral("error"), message}}).toJson(QJsonDocument::Compact)};
}

PortalApi::Answer PortalApi::scrambled(const QByteArray &json) const
{
    return {200, QJsonDocument(QJsonObject{{QStringLiteral("data"), portal_scrambler::encodeAnswer(json)}})
                     .toJson(QJsonDocument::Compact)};
}

QJsonObject PortalApi::playlistJson(const PlaylistRecord &record)
{
    // The id is sent as text, which `playlistId` accepts back in `remove_ids`.
    return QJsonObject{{QStringLiteral("id"), QString::number(record.id)},
                       {QStringLiteral("playlist_name"), record.name},
                       {QStringLiteral("url"), record.url},
                       {QStringLiteral("username"), record.username},
                       {QStringLiteral("password"), record.password},
                       {QStringLiteral("playlist_type"), record.type}};
}

std::optional<QJsonObject> PortalApi::readPayload(const QByteArray &requestBody, Answer *failure) const
{
    // `failure` is written only when nullopt is returned, so callers must return it right away.
    QJsonParseError parseError{};
    const QJsonDocument envelope = QJsonDocument::fromJson(requestBody, &parseError);
    if (parseError.error != QJsonParseError::NoError || !envelope.isObject()) {
        *failure = error(400, QStringLiteral("the request body must be a JSON object"));
        return std::nullopt;
    }
    const QJsonValue data = envelope.object().value(QLatin1String("data"));
    if (!data.isString()) {
        *failure = error(400, QStringLiteral("the request needs the member data, a text"));
        return std::nullopt;
    }
    const auto payload = portal_scrambler::decodeRequest(data.toString());
    if (!payload) {
        *failure = error(400, QStringLiteral("the data cannot be read"));
        return std::nullopt;
    }
    if (!payload->isObject()) {
        *failure = error(400, QStringLiteral("the data must hold a JSON object"));
        return std::nullopt;
    }
    return payload->toObject();
}

PortalApi::Answer PortalApi::playlistInfo(const QByteArray &requestBody, const QString &client)
{
    Answer failure;
    const auto payload = readPayload(requestBody, &failure);
    if (!payload)
        return failure;
    // The device id is capped at 256 characters and, below, may hold no control characters, since
    // it becomes a stored key.
    if (const auto bad = badText(*payload, QStringLiteral("app_device_id"), false, 256))
        return error(400, *bad);
    if (const auto bad = badOptionalText(*payload, QStringLiteral("app_type")))
        return error(400, *bad);
    const QString deviceId = payload->value(QLatin1String("app_device_id")).toString();
    if (hasControlCharacters(deviceId))
        return error(400, QStringLiteral("the member app_device_id holds control characters"));

    // Known devices are always answered; only registering new ones is limited, so that one client cannot
    // fill the database.
    auto device = m_database.findDevice(deviceId);
    if (!device) {
        // Refusals are counted per `clientKey` of the address, not per raw address.
        const QString key = QString::fromStdString(clientKey(client.toStdString()));
        // `take` uses up one registration allowance; when none is left the answer is 429, with
        // `retryAfter` from the same limiter.
        if (!m_newDevices.take(key)) {
            Answer refusal =
                error(429, QStringLiteral("too many new devices from this address; please try again later"));
            refusal.retryAfter = m_newDevices.waitTime(key);
            return refusal;
        }
        QString databaseError;
        // `deviceFor` is reached only for an unknown id, and a failure here gives a 500, not a
        // retry hint.
        device = m_database.deviceFor(deviceId, &databaseError);
        if (!device)
            return error(500, QStringLiteral("the device cannot be registered"));
    }
    const auto playlists = m_database.playlists(device->rowId);
    if (!playlists)
        return error(500, QStringLiteral("the playlists cannot be read"));
    QJsonArray urls;
    for (const PlaylistRecord &record : *playlists)
        urls.append(playlistJson(record));
    // The answer hands the device its key, MAC address, PIN, the language list from `m_words` and
    // all of its playlists.
    const QJsonObject answer{{QStringLiteral("device_key"), device->deviceKey},
                             {QStringLiteral("mac_address"), device->macAddress},
                             {QStringLiteral("parent_pin"), device->parentPin},
                             {QStringLiteral("languages"), m_words.languages()},
                             {QStringLiteral("urls"), urls}};
    return scrambled(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

// Returns nullopt on a database failure so that each caller picks its own error answer.
std::optional<PortalApi::Answer> PortalApi::playlistsAnswer(qint64 device)
{
    const auto playlists = m_database.playlists(device);
    if (!playlists)
        return std::nullopt;
    QJsonArray list;
    for (const PlaylistRecord &record : *playlists)
        list.append(playlistJson(record));
    return scrambled(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

PortalApi::Answer PortalApi::updatePlaylist(const QByteArray &requestBody)
{
    Answer failure;
    const auto payload = readPayload(requestBody, &failure);
    if (!payload)
        return failure;
    if (const auto bad = badText(*payload, QStringLiteral("mac_address"), false, 64))
        return error(400, *bad);
    // Exactly one of the two members must be present: both or neither gives a 400.
    const bool removing = payload->contains(QLatin1String("remove_ids"));
    const bool adding = payload->contains(QLatin1String("playlists"));
    if (removing == adding)
        return error(400, QStringLiteral("the request needs either playlists or remove_ids"));

    // Read everything before changing anything.
    QList<qint64> removeIds;
    // All validation comes before any database write, so a bad entry anywhere leaves the list
    // unchanged. A malformed request gets its 400 before an unknown MAC address can give a 404.
    QList<PlaylistRecord> added;
    if (removing) {
        const QJsonValue ids = payload->value(QLatin1String("remove_ids"));
        if (!ids.isArray())
            return error(400, QStringLiteral("remove_ids must be a list"));
        // One bad id rejects the whole removal.
        for (const QJsonValue &id : ids.toArray()) {
            const auto number = playlistId(id);
            if (!number)
                return error(400, QStringLiteral("remove_ids must hold playlist ids"));
            removeIds.append(*number);
        }
    } else {
        const QJsonValue playlists = payload->value(QLatin1String("playlists"));
        if (!playlists.isArray())
            return error(400, QStringLiteral("playlists must be a list"));
        // The limit counts every entry, including those with is_created true that are skipped
        // below.
        if (playlists.toArray().size() > kMaxPlaylistsPerRequest)
            return error(400, QStringLiteral("too many playlists in one request"));
        for (const QJsonValue &entry : playlists.toArray()) {
            if (!entry.isObject())
                return error(400, QStringLiteral("each playlist must be a JSON object"));
            const QJsonObject playlist = entry.toObject();
            const QJsonValue created = playlist.value(QLatin1String("is_created"));
            if (!created.isBool())
                return error(400, QStringLiteral("each playlist needs is_created, true or false"));
            if (created.toBool())
                continue; // already on the portal; the portal's list stays the reference
            // The URL and type must be non-empty text; name, username and password may be missing,
            // null or empty, and then read as "".
            for (const QString &key : {QStringLiteral("url"), QStringLiteral("playlist_type")}) {
                if (const auto bad = badText(playlist, key))
                    return error(400, *bad);
            }
            for (const QString &key :
                 {QStringLiteral("playlist_name"), QStringLiteral("username"), QStringLiteral("password")}) {
                if (const auto bad = badOptionalText(playlist, key))
                    return error(400, *bad);
            }
            // The stored texts are searched for NUL characters; the type needs no such check
            // because it must match exactly below.
            for (const QString &key : {QStringLiteral("url"), QStringLiteral("playlist_name"),
                                       QStringLiteral("username"), QStringLiteral("password")}) {
                if (playlist.value(key).toString().contains(QChar(0)))
                    return error(400, QStringLiteral("the member %1 holds a NUL character").arg(key));
            }
            const QString type = playlist.value(QLatin1String("playlist_type")).toString();
            // The comparison is case-sensitive, so "XC" is refused.
            if (type != QLatin1String("xc") && type != QLatin1String("general"))
                return error(400, QStringLiteral("playlist_type must be xc or general"));
            // Only the URL is trimmed; the name, username and password are stored exactly as sent.
            added.append({0, playlist.value(QLatin1String("playlist_name")).toString(),
                          playlist.value(QLatin1String("url")).toString().trimmed(),
                          playlist.value(QLatin1String("username")).toString(),
                          playlist.value(QLatin1String("password")).toString(), type});
        }
    }

    const auto device = m_database.findDeviceByMac(payload->value(QLatin1String("mac_address")).toString());
    if (!device)
        return error(404, QStringLiteral("no device has this MAC address"));
    // The add or removal runs as one database call for the whole list read above.
    if (removing ? !m_database.removePlaylists(device->rowId, removeIds)
                 : !m_database.addPlaylists(device->rowId, added))
        return error(500, QStringLiteral("the playlists cannot be saved"));
    // The answer is the device's whole current list after the change, in the same form as the
    // "urls" of `playlistInfo`.
    const auto answer = playlistsAnswer(device->rowId);
    return answer ? *answer : error(500, QStringLiteral("the playlists cannot be read"));
}

PortalApi::Answer PortalApi::changeParentPin(const QByteArray &requestBody)
{
    Answer failure;
    const auto payload = readPayload(requestBody, &failure);
    if (!payload)
        return failure;
    // The MAC address is bounded at 64 characters before it is looked up.
    if (const auto bad = badText(*payload, QStringLiteral("mac_address"), false, 64))
        return error(400, *bad);
    // The program's PIN field takes at most four characters: a longer PIN could never be entered.
    if (const auto bad = badText(*payload, QStringLiteral("pin_code"), false, 4))
        return error(400, *bad);
    // Any one to four non-control characters are accepted: "1234" and "ab" pass, "12345" gives a
    // 400; digits are not enforced.
    const QString pin = payload->value(QLatin1String("pin_code")).toString();
    if (hasControlCharacters(pin))
        return error(400, QStringLiteral("the member pin_code holds control characters"));
    const auto device = m_database.findDeviceByMac(payload->value(QLatin1String("mac_address")).toString());
    if (!device)
        return error(404, QStringLiteral("no device has this MAC address"));
    if (!m_database.setParentPin(device->rowId, pin))
        return error(500, QStringLiteral("the PIN cannot be saved"));
    // The only success answer is a scrambled `{"status":"ok"}`.
    return scrambled(QJsonDocument(QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}})
                         .toJson(QJsonDocument::Compact));
}
