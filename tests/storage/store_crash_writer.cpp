// Writes to a store without end and prints the number of every write that has reached the file, so that
// a test can kill it at any moment and check what survived.
#include "repositories/storage/key_value_store.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2)
        return 2;
    auto opened = KeyValueStore::open(QString::fromLocal8Bit(argv[1]), QStringLiteral("crash"));
    if (!opened.store) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.error));
        return 1;
    }
    KeyValueStore &store = *opened.store;
    for (int i = 0; i < 10; ++i) {
        const QString key = QStringLiteral("anchor-%1").arg(i);
        if (!store.contains(key))
            store.put(key, QStringLiteral("kept"));
    }
    const QString padding(1000, QLatin1Char('p'));
    for (qint64 i = store.value(QStringLiteral("counter")).toLongLong() + 1;; ++i) {
        store.put(QStringLiteral("k%1").arg(i % 40), QString::number(i) + QLatin1Char(':') + padding);
        store.put(QStringLiteral("counter"), QString::number(i));
        store.flushed().waitForFinished();
        std::printf("%lld\n", static_cast<long long>(i));
        std::fflush(stdout);
    }
}
