#include "guide_playlist_of_app.h"

#include "blocs/content/content_state.h"

#include <QUrl>
#include <QUrlQuery>

GuidePlaylist guidePlaylistOfApp(const QString &playlistId, const ContentState &state)
{
    GuidePlaylist playlist;
    // A playlist opened without going through the list (the command line's account) still has a guide.
    playlist.name = playlistId.isEmpty() ? QStringLiteral("default") : playlistId;
    playlist.channels = state.channels;
    const ProviderAccount &account = state.account;
    if (account.isM3u()) {
        playlist.sources = state.guideAddresses;
    } else if (!account.server().isEmpty()) {
        // The server is "scheme://host[:port]", as the player API address is built from it.
        QUrl address(account.server() + QStringLiteral("/xmltv.php"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("username"), account.username());
        query.addQueryItem(QStringLiteral("password"), account.password());
        address.setQuery(query);
        playlist.sources = {address.toString(QUrl::FullyEncoded)};
    }
    return playlist;
}
