#pragma once

#include <QString>

// A playlist address split into the provider's base and the account, for the player API.
struct ProviderAddress {
    QString server;   // scheme://host[:port], or the whole address when it names no account
    QString username; // "" when the address names none
    QString password;

    // Reads the account from the query (…?username=U&password=P…) or from the path
    // (<server>/playlist/U/P/…); any other address is taken as the server itself.
    static ProviderAddress fromPlaylistUrl(const QString &url);
    // <server>/player_api.php?username=U&password=P, the credentials encoded for a query.
    QString playerApiUrl() const;
};

// "m3u8" when the address asks for HLS with output=hls or output=m3u8, "ts" otherwise.
QString streamFormatOf(const QString &url);
