#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>

// The JSON texts the program sends to the device portal, members in the portal's order, compact.
namespace portal_payloads {

QByteArray playlistInfo(const QString &deviceId);

struct NewPlaylist {
    QString name;
    QString username;
    QString password;
    QString url;
    QString type; // "xc" or "general"
};
// `held`: the playlists the program holds, as their records' toJson objects; "demo" is never sent back.
QByteArray addPlaylist(const QString &macAddress, const QJsonArray &held, const NewPlaylist &playlist);
QByteArray deletePlaylist(const QString &macAddress, const QString &id);
QByteArray changePin(const QString &macAddress, const QString &pin);

} // namespace portal_payloads
