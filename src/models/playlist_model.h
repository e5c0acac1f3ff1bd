#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// One of the device's playlists as the portal keeps it: a provider account ("xc") or a playlist address
// ("general"). A value that is never changed once built.
struct PlayListModel {
    QString id;           // also names the playlist's store
    QString url;          // for a provider account, the built get.php address
    QString title;        // "Unknown" when the portal gives none
    QString username;     // "" when none
    QString password;     // "" when none
    QString playlistType; // "xc", "general" or ""

    // Nothing (with `error` set) when `id` or `url` is missing or not text.
    static std::optional<PlayListModel> fromJson(const QJsonObject &object, QString *error = nullptr);
    // Members id, playlist_name, username, password, playlist_type, origin_url, url, origin_type; a
    // QJsonObject does not keep that order, the portal payload writer restores it.
    QJsonObject toJson() const;

    bool operator==(const PlayListModel &) const = default;
};

Q_DECLARE_METATYPE(PlayListModel)
