#pragma once

#include <QString>

// The selected playlist's provider account, made once per selection and handed to whoever talks to the
// provider or builds a play address. Never changes once made: a new selection makes a new one, so a
// request that started with one account cannot pick up another's values half-way.
class ProviderAccount {
public:
    enum class Kind {
        PlayerApi, // the catalogue comes from the player API; play addresses are built from the account
        M3u,       // the catalogue is the playlist file; every record carries its own address
    };

    struct Fields {
        Kind kind = Kind::PlayerApi;
        QString playlistUrl; // the address the playlist was added with (what an M3U load downloads)
        QString server;      // scheme://host[:port]
        QString username;
        QString password;
        QString playerApiUrl;                            // <server>/player_api.php?username=…&password=…
        QString streamFormat = QStringLiteral("ts");     // "ts" or "m3u8", from the playlist address
        qint64 clockOffset = 0; // seconds the provider's clock runs ahead of ours, from the login

        bool operator==(const Fields &) const = default;
    };

    // No playlist selected: an empty player-API account.
    ProviderAccount() = default;
    explicit ProviderAccount(Fields fields) : m_fields(std::move(fields)) {}

    // An M3U playlist known only by its address (the tests' and the command line's short form).
    static ProviderAccount m3u(const QString &playlistUrl)
    {
        Fields fields;
        fields.kind = Kind::M3u;
        fields.playlistUrl = playlistUrl;
        return ProviderAccount(std::move(fields));
    }

    Kind kind() const { return m_fields.kind; }
    bool isM3u() const { return m_fields.kind == Kind::M3u; }
    const QString &playlistUrl() const { return m_fields.playlistUrl; }
    const QString &server() const { return m_fields.server; }
    const QString &username() const { return m_fields.username; }
    const QString &password() const { return m_fields.password; }
    const QString &playerApiUrl() const { return m_fields.playerApiUrl; }
    const QString &streamFormat() const { return m_fields.streamFormat; }
    qint64 clockOffset() const { return m_fields.clockOffset; }
    const Fields &fields() const { return m_fields; }

    bool operator==(const ProviderAccount &) const = default;

private:
    Fields m_fields;
};
