/*
 * Maps each ContentsType to its lowercase name and back through one table indexed by the enum
 * value.
 */
#include "models/contents_type.h"

#include <array>

namespace {
// The order must match the enum's declaration order.
constexpr std::array<const char *, 7> kNames = {"movie",   "episod", "series", "channel",
                                                "program", "none",   "m3u"};
}

QString contentsTypeName(ContentsType type)
{
    return QString::fromLatin1(kNames[size_t(type)]);
}

std::optional<ContentsType> contentsTypeFromName(const QString &name)
{
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (name == QLatin1String(kNames[i]))
            return ContentsType(i);
    }
    return std::nullopt;
}
