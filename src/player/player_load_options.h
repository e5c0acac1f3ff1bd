#pragma once

#include <QString>

// Request headers for one load of an address. Every load sets all of them, so that one stream's headers
// never reach the next; empty ones are libmpv's defaults.
struct PlayerLoadOptions {
    QString userAgent;
    QString referrer;
    QString origin;

    bool operator==(const PlayerLoadOptions &) const = default;
};
