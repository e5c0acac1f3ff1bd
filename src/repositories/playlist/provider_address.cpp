/*
 * Splits a playlist address into the provider's base and the account so the player API can be
 * asked, and reads which stream format an address requests. The account comes from the query when
 * both username= and password= occur anywhere in the text, otherwise from the path segments after
 * /playlist/; failing both, the whole address is kept as the server.
 */
#include "repositories/playlist/provider_address.h"

#include "repositories/playlist/uri_queryt_model.h"

#include <QUrl>

namespace {

const QLatin1String kOutput("output=");

QString serverOf(const QUrl &url)
{
    QString host = url.host();
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    QString server = url.scheme() + QStringLiteral("://") + host;
    if (url.port() != -1)
        server += QLatin1Char(':') + QString::number(url.port());
    return server;
}

// Percent-encodes every character outside the unreserved set, so an & or = in a password cannot
// split the query.
QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

ProviderAddress ProviderAddress::fromPlaylistUrl(const QString &url)
{
    ProviderAddress address;
    if (url.contains(QLatin1String("username=")) && url.contains(QLatin1String("password="))) {
        const QUrl parsed(url);
        address.server = serverOf(parsed);
        for (const UriQuerytModel &parameter : UriQuerytModel::fromQuery(parsed.query(QUrl::FullyEncoded))) {
            // An empty value is skipped, leaving that member empty.
            if (parameter.value.isEmpty())
                continue;
            // Keys match without regard to case, so USERNAME= is read as well.
            const QString key = parameter.key.toLower();
            if (key == QLatin1String("username"))
                address.username = parameter.value;
            else if (key == QLatin1String("password"))
                address.password = parameter.value;
        }
        return address;
    }
    const QLatin1String marker("/playlist/");
    if (url.contains(marker)) {
        const QStringList parts = url.split(marker);
        if (parts.size() < 2)
            return address;
        address.server = parts.at(0);
        // An address that ends after the user name has no password rather than no account.
        const QStringList segments = parts.at(1).split(QLatin1Char('/'));
        address.username = QUrl::fromPercentEncoding(segments.at(0).toUtf8());
        address.password = QUrl::fromPercentEncoding(segments.value(1).toUtf8());
        return address;
    }
    address.server = url;
    return address;
}

QString ProviderAddress::playerApiUrl() const
{
    return server + QStringLiteral("/player_api.php?username=") + encoded(username) +
           QStringLiteral("&password=") + encoded(password);
}

QString streamFormatOf(const QString &url)
{
    const qsizetype start = url.indexOf(kOutput);
    if (start < 0)
        return QStringLiteral("ts");
    // The value runs from just after output= to the end of the address or to a later output=, so
    // only an address ending in output=hls or output=m3u8 gives "m3u8".
    QString value = url.mid(start + kOutput.size());
    const qsizetype next = value.indexOf(kOutput);
    if (next >= 0)
        value.truncate(next);
    return value == QLatin1String("hls") || value == QLatin1String("m3u8") ? QStringLiteral("m3u8")
                                                                           : QStringLiteral("ts");
}
