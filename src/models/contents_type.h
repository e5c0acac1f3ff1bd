#pragma once

// The kind of an item: selects store keys, play addresses and screens.
enum class ContentsType { movie, episod, series, channel, program, none, m3u };
