#include "repositories/storage/store_file_scan.h"

#include <QIODevice>

namespace store_frame {

ScanReport scanFile(QIODevice &file, const std::function<void(const Frame &, qint64 valueOffset)> &onFrame,
                    qsizetype window)
{
    ScanReport total;
    QByteArray buffer;
    qint64 bufferStart = 0; // file offset of buffer[0]
    qsizetype wanted = window;
    bool atEnd = false;
    for (;;) {
        while (buffer.size() < wanted && !atEnd) {
            const qsizetype before = buffer.size();
            buffer.resize(wanted);
            const qint64 got = file.read(buffer.data() + before, wanted - before);
            buffer.resize(before + std::max<qint64>(got, 0));
            atEnd = got <= 0;
        }
        const char *base = buffer.constData();
        const ScanReport part = scan(buffer, [&](const Frame &frame) {
            onFrame(frame, frame.value ? bufferStart + (frame.value->data() - base) : -1);
        });
        total.frames += part.frames;
        if (part.frames > 0)
            total.end = bufferStart + part.end;
        if (atEnd) {
            total.damagedBytes += part.damagedBytes;
            total.tornBytes += part.tornBytes;
            return total;
        }
        // What follows the last sound frame is read again with more bytes after it: it may be a frame cut by
        // the end of this piece. Damage before that frame is final.
        const qsizetype after = buffer.size() - part.end;
        total.damagedBytes += part.damagedBytes - (after - part.tornBytes);
        if (part.end == 0) {
            wanted *= 2; // a frame (or a damaged stretch) larger than the piece
            continue;
        }
        buffer.remove(0, part.end);
        bufferStart += part.end;
        wanted = buffer.size() + window;
    }
}

} // namespace store_frame
