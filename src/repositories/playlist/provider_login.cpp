/*
 * Parses a provider's login answer into the offset between the provider's clock and its wall-clock
 * text, plus the account's expiry, and decides whether the account is active at a given second.
 * Any member read that is missing or of the wrong kind fails the whole answer, with the reason
 * given in `error` when the caller asks for it.
 */
#include "repositories/playlist/provider_login.h"

#include "repositories/data_encode/json_text.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

std::optional<ProviderLogin> ProviderLogin::fromAnswer(const QByteArray &body, QString *error)
{
    // Writes the reason only when the caller passed somewhere to put it.
    const auto fail = [error](const char *why) -> std::optional<ProviderLogin> {
        if (error)
            *error = QString::fromLatin1(why);
        return std::nullopt;
    };
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return fail("the answer is not a JSON object");
    const QJsonValue user = document.object().value(QLatin1String("user_info"));
    const QJsonValue server = document.object().value(QLatin1String("server_info"));
    if (!user.isObject() || !server.isObject())
        return fail("the answer has no user_info and server_info");

    const QJsonValue timeNow = server.toObject().value(QLatin1String("time_now"));
    if (!timeNow.isString())
        return fail("server_info.time_now is not text");
    const QDateTime wallClock =
        QDateTime::fromString(timeNow.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!wallClock.isValid())
        return fail("server_info.time_now is not a date and time");
    bool isNumber = false;
    // Read through json_text::toText, so a timestamp given as text or as a JSON number both
    // convert.
    const qint64 timestamp =
        json_text::toText(server.toObject().value(QLatin1String("timestamp_now"))).toLongLong(&isNumber);
    if (!isNumber)
        return fail("server_info.timestamp_now is not a whole number");

    const QJsonValue expiry = user.toObject().value(QLatin1String("exp_date"));
    // A missing or null exp_date is accepted; an object, array or boolean is not.
    if (!expiry.isString() && !expiry.isDouble() && !expiry.isNull() && !expiry.isUndefined())
        return fail("user_info.exp_date is neither text nor a number");

    ProviderLogin login;
    // E.g. timestamp_now 7200 with a time_now that reads locally as epoch second 3600 gives an
    // offset of 3600.
    login.serverTimeOffset = timestamp - wallClock.toSecsSinceEpoch();
    login.expDate = json_text::toText(expiry);
    return login;
}

bool ProviderLogin::isActiveAt(qint64 nowSecs) const
{
    // An empty expiry means the account never expires.
    if (expDate.isEmpty())
        return true;
    bool isNumber = false;
    const qint64 expiry = expDate.toLongLong(&isNumber);
    // Active only strictly before the expiry second, so at nowSecs equal to it the account has
    // expired; text that is not a whole number also counts as expired.
    return isNumber && nowSecs < expiry;
}
