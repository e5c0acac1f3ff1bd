#pragma once

#include "repositories/guide/guide_keeper.h"

struct ContentState;

// The selected playlist as the guide keeper needs it, read from the loaded catalogue and the account it
// was loaded with: an M3U playlist's guide addresses come from its header, a provider account's guide is
// its xmltv.php. The one place the guide learns which playlist is selected.
GuidePlaylist guidePlaylistOfApp(const QString &playlistId, const ContentState &state);
