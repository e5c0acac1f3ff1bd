#pragma once

#include <QtGlobal>

#include <chrono>

// What one picture fetched for display may cost. A provider names the addresses, so none of them is trusted
// to end, to be small or to declare a sane size.
struct PictureLimits {
    qint64 maxBytes = 10LL * 1024 * 1024;
    std::chrono::milliseconds deadline = std::chrono::seconds(20);
    // Decoded pixels (4096 x 4096): checked against the size a picture declares, before decoding it.
    qint64 maxPixels = 4096LL * 4096;
};
