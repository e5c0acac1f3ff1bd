#pragma once

#include <QString>

#include <optional>

// The kind of an item: selects store keys, play addresses and screens.
enum class ContentsType { movie, episod, series, channel, program, none, m3u };

// "movie", "episod", "series", "channel", "program", "none", "m3u".
QString contentsTypeName(ContentsType type);
std::optional<ContentsType> contentsTypeFromName(const QString &name);
