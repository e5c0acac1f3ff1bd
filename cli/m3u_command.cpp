#include "m3u_command.h"

#include "cli_command.h"
#include "repositories/content/m3u_parser.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

template <class List> QJsonArray toArray(const List &records)
{
    QJsonArray array;
    for (const auto &r : records)
        array.append(r->toJson());
    return array;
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
    // Mapping keeps the file out of the heap; the parser reads it in place.
    const qint64 size = file.size();
    const uchar *mapped = size > 0 ? file.map(0, size) : nullptr;
    QByteArray buffer;
    QByteArrayView text;
    if (mapped) {
        text = QByteArrayView(reinterpret_cast<const char *>(mapped), size);
    } else {
        buffer = file.readAll();
        text = buffer;
    }

    const M3uCatalogue catalogue = M3uParser::parse(text);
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
