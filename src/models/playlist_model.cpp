/*
 * Reads one portal playlist object into a PlayListModel and writes one back. fromJson needs text
 * id and url, and builds a get.php address for a provider account that has both credentials.
 */
#include "models/playlist_model.h"

#include "models/json_fields.h"

#include <QUrl>

std::optional<PlayListModel> PlayListModel::fromJson(const QJsonObject &object, QString *error)
{
    // Sets *error only when the caller gave somewhere to put it; both ways the result is nothing.
    const auto fail = [error](const QString &why) -> std::optional<PlayListModel> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue url = object.value(QLatin1String("url"));
    // url is checked before id, so an object lacking both reports the url.
    if (!url.isString())
        return fail(QStringLiteral("\"url\" is not text"));
    if (!id.isString())
        return fail(QStringLiteral("\"id\" is not text"));

    json_fields::Reader r(object);
    PlayListModel record;
    record.id = id.toString();
    record.title = r.textOr(QLatin1String("playlist_name"), QStringLiteral("Unknown"), true);
    record.playlistType = r.textOr(QLatin1String("playlist_type"), QString());
    record.username = r.textOr(QLatin1String("username"), QString());
    record.password = r.textOr(QLatin1String("password"), QString());
    record.url = url.toString();
    // Only an xc entry with both user name and password gets an address built; any other entry
    // keeps the url as the portal gave it.
    if (record.playlistType == QLatin1String("xc") && !record.username.isEmpty() &&
        !record.password.isEmpty()) {
        if (record.url.endsWith(QLatin1Char('/')))
            record.url.chop(1);
        // Encoded so that a "&", "#" or "+" in an account's credentials stays part of its value.
        record.url += QStringLiteral("/get.php?username=") +
                      QString::fromLatin1(QUrl::toPercentEncoding(record.username)) +
                      QStringLiteral("&password=") +
                      QString::fromLatin1(QUrl::toPercentEncoding(record.password));
    }
    return record;
}

QJsonObject PlayListModel::toJson() const
{
    // The built url goes under both url and origin_url, and the type under both playlist_type and
    // origin_type.
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("playlist_name"), title},
        {QStringLiteral("username"), username},
        {QStringLiteral("password"), password},
        {QStringLiteral("playlist_type"), playlistType},
        {QStringLiteral("origin_url"), url},
        {QStringLiteral("url"), url},
        {QStringLiteral("origin_type"), playlistType},
    };
}
