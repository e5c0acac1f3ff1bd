#include "m3u_command.h"

#include "cli_command.h"
#include "repositories/content/m3u_parser.h"
#include "repositories/content/utf8_repair.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bigger playlists are refused rather than read: no provider serves one, and reading it would take the
// machine's memory.
constexpr qint64 kMaxFileSize = qint64(2) << 30;

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A regular file of at most kMaxFileSize, read in pieces up to the size it had when opened. Read, not
// mapped: a file that shrinks while it is read gives an error here, where a mapping would give SIGBUS.
class PlaylistFile {
public:
    ~PlaylistFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool open(const QString &path, QString &error)
    {
        m_path = path;
        // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat st {};
        if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
            error = QStringLiteral("cannot read %1: %2").arg(path, systemError());
        else if (!S_ISREG(st.st_mode))
            error = QStringLiteral("%1 is not a regular file").arg(path);
        else if (st.st_size > kMaxFileSize)
            error = QStringLiteral("%1 is larger than 2 GiB").arg(path);
        else
            m_size = st.st_size;
        return error.isEmpty();
    }

    qint64 size() const { return m_size; }
    const QString &error() const { return m_error; }

    // The next bytes, at most `capacity` of them: 0 at the end, -1 on a failure (see error()).
    qsizetype read(char *into, qsizetype capacity)
    {
        const qint64 wanted = std::min<qint64>(capacity, m_size - m_done);
        if (wanted <= 0 || !m_error.isEmpty())
            return m_error.isEmpty() ? 0 : -1;
        for (;;) {
            const ssize_t n = ::pread(m_fd, into, size_t(wanted), m_done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                m_error = QStringLiteral("cannot read %1: %2").arg(m_path, systemError());
            else if (n == 0)
                m_error = QStringLiteral("%1 became shorter while it was read").arg(m_path);
            if (n <= 0)
                return -1;
            m_done += n;
            return qsizetype(n);
        }
    }

private:
    QString m_path;
    QString m_error;
    int m_fd = -1;
    qint64 m_size = 0;
    qint64 m_done = 0;
};

// Writes to standard output in pieces of about 1 MiB, so that the output of a big playlist never stands
// in memory as one document.
class StreamedOutput {
public:
    ~StreamedOutput() { flush(); }
    void append(const QByteArray &bytes)
    {
        m_buffer += bytes;
        if (m_buffer.size() >= kChunk)
            flush();
    }
    void append(char c) { m_buffer += c; }
    void flush()
    {
        std::fwrite(m_buffer.constData(), 1, size_t(m_buffer.size()), stdout);
        m_buffer.clear();
    }

private:
    static constexpr qsizetype kChunk = 1 << 20;
    QByteArray m_buffer;
};

// `"name":[record,record,...]`, each record as compact JSON made and dropped one at a time.
template <class List> void writeArray(StreamedOutput &out, const char *name, const List &records)
{
    out.append(QByteArray("\"") + name + "\":[");
    bool first = true;
    for (const auto &r : records) {
        if (!first)
            out.append(',');
        first = false;
        out.append(QJsonDocument(r->toJson()).toJson(QJsonDocument::Compact));
    }
    out.append(']');
}

} // namespace

int runM3uCommand(const QStringList &args)
{
    const char *usageLine = "mirelo-cli m3u parse FILE [--summary]";
    const auto isHelp = [](const QString &arg) {
        return arg == QLatin1String("--help") || arg == QLatin1String("-h");
    };
    const qsizetype optionsEndAt = args.indexOf(QStringLiteral("--"));
    if (std::any_of(args.begin(), optionsEndAt < 0 ? args.end() : args.begin() + optionsEndAt, isHelp)) {
        cli::print(QStringLiteral(
            "usage: %1\n\n"
            "Parses the M3U playlist FILE and prints its catalogue as one JSON object: the categories, channels,\n"
            "movies and series, the header's guide addresses and request headers. Skipped entries are named on\n"
            "standard error. --summary prints only the number of records of each list. A FILE whose name\n"
            "starts with \"-\" is given after \"--\".")
                       .arg(QLatin1String(usageLine)));
        return cli::kOk;
    }
    QStringList rest;
    bool summary = false;
    bool optionsEnd = false;
    for (const QString &arg : args) {
        if (!optionsEnd && arg == QLatin1String("--"))
            optionsEnd = true;
        else if (!optionsEnd && arg == QLatin1String("--summary"))
            summary = true;
        else if (!optionsEnd && arg.startsWith(QLatin1Char('-')) && arg.size() > 1)
            return cli::fail(QStringLiteral("unknown option %1 (see mirelo-cli m3u --help)").arg(arg));
        else
            rest.append(arg);
    }
    if (rest.size() != 2 || rest[0] != QLatin1String("parse"))
        return cli::usage(usageLine);

    QString error;
    PlaylistFile file;
    if (!file.open(rest[1], error))
        return cli::fail(error);

    // About 220 bytes an entry in the playlists seen: the lists get room for all at once, more than enough.
    const qsizetype expectedEntries = qsizetype(file.size() / 128);
    // Kept to the end of the process on purpose: freeing 100,000 records one by one only delays the exit.
    // Read as the program reads a downloaded playlist: bytes that are not UTF-8 as Windows-1252.
    Utf8RepairingReader text([&file](char *into, qsizetype capacity) { return file.read(into, capacity); });
    const M3uCatalogue &catalogue = *new M3uCatalogue(M3uParser::parse(
        [&text](char *into, qsizetype capacity) { return text.read(into, capacity); }, expectedEntries));
    if (!file.error().isEmpty())
        return cli::fail(file.error());
    if (text.repaired())
        std::fprintf(stderr, "the playlist is not UTF-8 throughout - its other bytes were read as Windows-1252\n");
    for (const QString &line : catalogue.diagnostics)
        std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    if (catalogue.skippedEntries > catalogue.diagnostics.size())
        std::fprintf(stderr, "... %lld more entries skipped\n",
                     static_cast<long long>(catalogue.skippedEntries - catalogue.diagnostics.size()));

    if (summary) {
        const QJsonObject counts{{QStringLiteral("movie_categories"), catalogue.movieCategories.size()},
                                 {QStringLiteral("series_categories"), catalogue.seriesCategories.size()},
                                 {QStringLiteral("channel_categories"), catalogue.channelCategories.size()},
                                 {QStringLiteral("movies"), catalogue.movies.size()},
                                 {QStringLiteral("series"), catalogue.series.size()},
                                 {QStringLiteral("channels"), catalogue.channels.size()}};
        cli::print(QString::fromUtf8(QJsonDocument(counts).toJson(QJsonDocument::Compact)));
        return cli::kOk;
    }
    // The members in the order a JSON object of them is written in (sorted by name).
    StreamedOutput out;
    out.append('{');
    writeArray(out, "channel_categories", catalogue.channelCategories);
    out.append(',');
    writeArray(out, "channels", catalogue.channels);
    out.append(',');
    out.append(QByteArray("\"guide_addresses\":") +
               QJsonDocument(QJsonArray::fromStringList(catalogue.guideAddresses)).toJson(QJsonDocument::Compact));
    out.append(',');
    {
        QJsonObject header;
        catalogue.headerOptions.addTo(header);
        out.append(QByteArray("\"header_options\":") + QJsonDocument(header).toJson(QJsonDocument::Compact));
    }
    out.append(',');
    writeArray(out, "movie_categories", catalogue.movieCategories);
    out.append(',');
    writeArray(out, "movies", catalogue.movies);
    out.append(',');
    writeArray(out, "series", catalogue.series);
    out.append(',');
    writeArray(out, "series_categories", catalogue.seriesCategories);
    out.append("}\n");
    out.flush();
    return cli::kOk;
}
