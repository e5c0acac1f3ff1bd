// Opening a store of about 100 MB against the floor of reading the same file and checking its CRC.
#include "repositories/storage/key_value_store.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <zlib.h>

#include <algorithm>
#include <cstdio>

namespace {

// Reads the whole file and computes its CRC-32. The volatile store keeps the checksum from being
// dropped as unused.
double readAndCrcMs(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    volatile uLong sum = crc32(0L, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size()));
    (void)sum;
    return timer.nsecsElapsed() / 1e6;
}

// Only KeyValueStore::open is timed; the key count is read afterwards. keys is -1 when open gave
// no store.
double openMs(const QString &dir, qsizetype *keys)
{
    QElapsedTimer timer;
    timer.start();
    auto opened = KeyValueStore::open(dir, QStringLiteral("bench"));
    const double ms = timer.nsecsElapsed() / 1e6;
    *keys = opened.store ? opened.store->size() : -1;
    return ms;
}

} // namespace

int main()
{
    // The inner block writes the store, waits for the flush, and closes it before any timing
    // starts.
    QTemporaryDir dir;
    {
        auto opened = KeyValueStore::open(dir.path(), QStringLiteral("bench"));
        KeyValueStore &store = *opened.store;
        const QString big(4 * 1024 * 1024, QLatin1Char('j')); // saved catalogues
        for (int i = 0; i < 20; ++i)
            store.put(QStringLiteral("saved-%1").arg(i), big);
        const QString small(180, QLatin1Char('s'));
        for (int i = 0; i < 100000; ++i)
            store.put(QStringLiteral("key-%1").arg(i), small);
        store.flushed().waitForFinished();
    }
    const QString path = dir.filePath(QStringLiteral("bench.store"));
    const double megabytes = QFile(path).size() / 1e6;

    // The result is discarded; this call only warms the page cache.
    readAndCrcMs(path); // warm the page cache
    double open = 1e9, floor = 1e9;
    qsizetype keys = 0;
    // Five rounds, keeping the minimum of each measure, with reading and opening taking turns.
    for (int round = 0; round < 5; ++round) {
        floor = std::min(floor, readAndCrcMs(path));
        open = std::min(open, openMs(dir.path(), &keys));
    }
    std::printf("store file: %.1f MB, %lld keys\n", megabytes, static_cast<long long>(keys));
    std::printf("read + crc32:  %8.1f ms\n", floor);
    std::printf("open store:    %8.1f ms\n", open);
    // Values below 1.5 meet the stated goal for opening against the reading floor.
    std::printf("ratio:         %8.2f (goal <= 1.5)\n", open / floor);
}
