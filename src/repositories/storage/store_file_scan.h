#pragma once

#include "repositories/storage/store_frame.h"

#include <QtGlobal>

#include <functional>

class QIODevice;

namespace store_frame {

// store_frame::scan over a store file read in pieces rather than whole: `onFrame` gets each sound frame and
// the file offset of its value (-1 for a deletion); the views in the frame last only for the call. Memory
// stays near `window` bytes, or the largest frame (or damaged stretch) when that is larger.
ScanReport scanFile(QIODevice &file, const std::function<void(const Frame &, qint64 valueOffset)> &onFrame,
                    qsizetype window = qsizetype(4) << 20);

} // namespace store_frame
