/*
 * Builds the compact JSON texts sent to the device portal, with members in the order they are
 * added. The delete and PIN payloads, and the add payload, each start from the same device object
 * (mac_address, then app_type) and chain their own members onto it. playlistInfo instead names the
 * device by its app device id. addPlaylist sends back every held playlist, marked as already
 * created, followed by the new one, marked as not created.
 */
#include "repositories/playlist/portal_payloads.h"

#include "repositories/data_encode/json_text.h"

#include <QJsonObject>

namespace portal_payloads {

namespace {

// Sent as app_type by every payload built here.
const QString kAppType = QStringLiteral("windows");

// Opening members shared by the add, delete and PIN payloads; callers chain further members onto
// the returned object.
json_text::OrderedObject device(const QString &macAddress)
{
    json_text::OrderedObject object;
    object.add(QStringLiteral("mac_address"), macAddress).add(QStringLiteral("app_type"), kAppType);
    return object;
}

} // namespace

QByteArray playlistInfo(const QString &deviceId)
{
    json_text::OrderedObject object;
    object.add(QStringLiteral("app_device_id"), deviceId)
        .add(QStringLiteral("app_type"), kAppType)
        .add(QStringLiteral("version"), QStringLiteral("1.0.0"));
    return object.toJson();
}

QByteArray addPlaylist(const QString &macAddress, const QJsonArray &held, const NewPlaylist &playlist)
{
    // The member order of a playlist record's toJson.
    static const QStringList recordMembers = {
        QStringLiteral("id"),       QStringLiteral("playlist_name"), QStringLiteral("username"),
        QStringLiteral("password"), QStringLiteral("playlist_type"), QStringLiteral("origin_url"),
        QStringLiteral("url"),      QStringLiteral("origin_type"),
    };
    QList<json_text::OrderedObject> playlists;
    // Each held record is copied member by member in recordMembers order, so the portal sees a
    // fixed order; a member absent from the record is left out rather than sent empty.
    for (const QJsonValue &entry : held) {
        const QJsonObject record = entry.toObject();
        // A record with no id reads as "" here and is kept; only the one whose id is "demo" is
        // skipped.
        if (record.value(QLatin1String("id")).toString() == QLatin1String("demo"))
            continue;
        json_text::OrderedObject object;
        for (const QString &member : recordMembers) {
            if (record.contains(member))
                object.add(member, record.value(member));
        }
        // Marks held playlists as already created, so only the appended entry counts as new.
        object.add(QStringLiteral("is_created"), true);
        playlists.append(object);
    }
    json_text::OrderedObject added;
    // The new playlist's type and url fill both the current and the origin members.
    added.add(QStringLiteral("is_created"), false)
        .add(QStringLiteral("playlist_type"), playlist.type)
        .add(QStringLiteral("url"), playlist.url)
        .add(QStringLiteral("origin_type"), playlist.type)
        .add(QStringLiteral("origin_url"), playlist.url)
        .add(QStringLiteral("password"), playlist.password)
        .add(QStringLiteral("username"), playlist.username)
        .add(QStringLiteral("playlist_name"), playlist.name);
    playlists.append(added);
    return device(macAddress).add(QStringLiteral("playlists"), playlists).toJson();
}

QByteArray deletePlaylist(const QString &macAddress, const QString &id)
{
    // Removes one id per request, sent as a one-element array.
    return device(macAddress).add(QStringLiteral("remove_ids"), QJsonArray{id}).toJson();
}

QByteArray changePin(const QString &macAddress, const QString &pin)
{
    return device(macAddress).add(QStringLiteral("pin_code"), pin).toJson();
}

} // namespace portal_payloads
