#pragma once

#include <QString>

// Every key the program reads or writes, with the store it lives in.
namespace store_keys {

// Store names.
inline const QString coreStore = QStringLiteral("hive-mirelo-box");
inline const QString playlistStorePrefix = QStringLiteral("mirelo-");

// Core store.
inline const QString windowsDeviceId = QStringLiteral("windows-device-id");
inline const QString macAddress = QStringLiteral("mac-address");
inline const QString deviceKey = QStringLiteral("device-key");
inline const QString apiUrl = QStringLiteral("api-url");
inline const QString lockCode = QStringLiteral("lock-code"); // protected
inline const QString languages = QStringLiteral("languages");
inline const QString languageCode = QStringLiteral("language-code");
inline const QString playlists = QStringLiteral("playlists"); // protected
inline const QString recentPlaylistId = QStringLiteral("recent-playlist-id");
inline const QString theme = QStringLiteral("theme");
inline const QString subtitleSize = QStringLiteral("subtitle-size");
inline const QString playerVolume = QStringLiteral("player-volume");
inline const QString savedContentUpdateDate = QStringLiteral("saved-content-update-date");
// Read but never written by the program.
inline const QString streamFormat = QStringLiteral("stream-format");
inline const QString timeFormat = QStringLiteral("time-format");
inline const QString sortChannelType = QStringLiteral("sort-channel-type");

// Playlist stores.
inline const QString favoriteMovies = QStringLiteral("favorite-movies");
inline const QString favoriteSeries = QStringLiteral("favorite-series");
inline const QString favoriteEpisods = QStringLiteral("favorite-episods");
inline const QString favoriteChannels = QStringLiteral("favorite-channels");
inline const QString watchedMovies = QStringLiteral("watched-movies");
inline const QString watchedSeries = QStringLiteral("watched-series");
inline const QString watchedEpisods = QStringLiteral("watched-episods");
inline const QString watchedChannels = QStringLiteral("watched-channels");
inline const QString continueWatchMovies = QStringLiteral("continue-watch-movies");
inline const QString continueWatchEpisods = QStringLiteral("continue-watch-episods");
inline const QString lockedChannels = QStringLiteral("locked-channels");
inline const QString guideShift = QStringLiteral("guide-shift"); // hours added to the guide's times
inline const QString savedChannelCategories = QStringLiteral("saved-channel-categories");
inline const QString savedChannels = QStringLiteral("saved-channels");
inline const QString savedMovieCategories = QStringLiteral("saved-movie-categories");
inline const QString savedMovies = QStringLiteral("saved-movies");
inline const QString savedSeriesCategories = QStringLiteral("saved-series-categories");
inline const QString savedSeries = QStringLiteral("saved-series");
inline const QString savedM3uData = QStringLiteral("saved-m3u-data"); // protected: its addresses carry the account

// Each saved copy keeps its own refresh time under its key followed by this suffix.
inline const QString updateDateSuffix = QStringLiteral("-update-date");

} // namespace store_keys
