#include "m3u_command.h"

#include "cli_command.h"
#include "repositories/content/m3u_parser.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <malloc.h>
#include <unistd.h>

#include <sys/mman.h>

namespace {

template <class List> QJsonArray toArray(const List &records)
{
    QJsonArray array;
    for (const auto &r : records)
        array.append(r->toJson());
    return array;
}

// The records of a big playlist take several times the file's size in small allocations. Growing the heap in
// one step, backed by huge pages where the system allows, spares tens of thousands of page faults.
void reserveHeapInHugePages(size_t bytes)
{
    constexpr size_t kHuge = size_t(2) << 20;
    bytes = std::min(bytes, size_t(1) << 30);
    if (bytes < kHuge * 4)
        return;
    mallopt(M_TOP_PAD, int(bytes));
    char *before = static_cast<char *>(sbrk(0));
    void *probe = std::malloc(64);
    char *after = static_cast<char *>(sbrk(0));
    std::free(probe);
    const uintptr_t lo = (reinterpret_cast<uintptr_t>(before) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t hi = reinterpret_cast<uintptr_t>(after) & ~(kHuge - 1);
    if (hi > lo)
        madvise(reinterpret_cast<void *>(lo), hi - lo, MADV_HUGEPAGE);
}

} // namespace

int runM3uCommand(const QStringList &args)
{
    const char *usageLine = "mirelo-cli m3u parse FILE [--summary]";
    QStringList rest = args;
    const bool summary = rest.removeAll(QStringLiteral("--summary")) > 0;
    if (rest.size() != 2 || rest[0] != QLatin1String("parse"))
        return cli::usage(usageLine);

    QFile file(rest[1]);
    if (!file.open(QIODevice::ReadOnly))
        return cli::fail(QStringLiteral("cannot read %1: %2").arg(rest[1], file.errorString()));
    // Mapped with its pages read in one go: the parser reads the file in place, without a heap copy.
    const qint64 size = file.size();
    void *mapped = size > 0
                       ? mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.handle(), 0)
                       : MAP_FAILED;
    QByteArray buffer;
    QByteArrayView text;
    if (mapped != MAP_FAILED) {
        text = QByteArrayView(static_cast<const char *>(mapped), size);
    } else {
        buffer = file.readAll();
        text = buffer;
    }

    reserveHeapInHugePages(size_t(size) * 6);
    // Kept to the end of the process on purpose: freeing 100,000 records one by one only delays the exit.
    const M3uCatalogue &catalogue = *new M3uCatalogue(M3uParser::parse(text));
    for (const QString &line : catalogue.diagnostics)
        std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    if (catalogue.skippedEntries > catalogue.diagnostics.size())
        std::fprintf(stderr, "... %lld more entries skipped\n",
                     static_cast<long long>(catalogue.skippedEntries - catalogue.diagnostics.size()));

    QJsonObject out;
    if (summary) {
        out = {{QStringLiteral("movie_categories"), catalogue.movieCategories.size()},
               {QStringLiteral("series_categories"), catalogue.seriesCategories.size()},
               {QStringLiteral("channel_categories"), catalogue.channelCategories.size()},
               {QStringLiteral("movies"), catalogue.movies.size()},
               {QStringLiteral("series"), catalogue.series.size()},
               {QStringLiteral("channels"), catalogue.channels.size()}};
    } else {
        out = {{QStringLiteral("movie_categories"), toArray(catalogue.movieCategories)},
               {QStringLiteral("series_categories"), toArray(catalogue.seriesCategories)},
               {QStringLiteral("channel_categories"), toArray(catalogue.channelCategories)},
               {QStringLiteral("movies"), toArray(catalogue.movies)},
               {QStringLiteral("series"), toArray(catalogue.series)},
               {QStringLiteral("channels"), toArray(catalogue.channels)}};
    }
    const QByteArray json = QJsonDocument(out).toJson(QJsonDocument::Compact);
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    std::fputc('\n', stdout);
    return cli::kOk;
}
