#pragma once

#include <QString>

// One programme of the guide as the import keeps it: for one playlist channel, its times already shifted,
// plain text (no encoding).
struct GuideProgramme {
    QString channelId; // the playlist channel's id
    qint64 start = 0;  // seconds since the epoch, UTC
    qint64 stop = 0;
    QString title;
    QString description;
};
