#include "guide_playlist_of_app.h"

#include "blocs/content/content_state.h"
#include "shared/config/app_values.h"

#include <QUrl>
#include <QUrlQuery>

GuidePlaylist guidePlaylistOfApp(const QString &playlistId, const ContentState &state)
{
    GuidePlaylist playlist;
    // A playlist opened without going through the list (the command line's account) still has a guide.
    playlist.name = playlistId.isEmpty() ? QStringLiteral("default") : playlistId;
    playlist.channels = state.channels;
    if (appValues().isM3u) {
        playlist.sources = state.guideAddresses;
    } else if (!appValues().serverUrl.isEmpty()) {
        // The server is "scheme://host[:port]", as the player API address is built from it.
        QUrl address(appValues().serverUrl + QStringLiteral("/xmltv.php"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("username"), appValues().xtreamUsername);
        query.addQueryItem(QStringLiteral("password"), appValues().xtreamPassword);
        address.setQuery(query);
        playlist.sources = {address.toString(QUrl::FullyEncoded)};
    }
    return playlist;
}
