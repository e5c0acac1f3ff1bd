/*
 * Runs one guide import from the command line: it parses the options, reads the playlist's
 * channels with M3uParser, builds a GuideImportRequest from them and hands it to runGuideImport.
 * With --json, each programme the import passes to the observer is printed as it arrives, inside a
 * JSON array that is opened before the import and closed after it. Otherwise a summary of counts,
 * time and memory is printed once the import has not failed.
 */
#include "guide_command.h"

#include "cli_command.h"
#include "repositories/content/m3u_parser.h"
#include "repositories/guide/guide_channels.h"
#include "repositories/guide/guide_import_job.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <limits>
#include <string>

#include <sys/resource.h>

namespace {

constexpr const char *kUsage =
    "mirelo-cli guide import SOURCE|- --channels PLAYLIST.m3u [--shift HOURS] [--database FILE] [--all] "
    "[--json]\n"
    "  SOURCE: a guide file or an http(s) address, plain or gzip; \"-\": the address on standard input\n"
    "  --all: keep every programme of the playlist's channels, not only the saved window";

// ru_maxrss divided by 1024 gives MiB: a peak of 204800 kilobytes prints as 200.0.
double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// Prints one programme as a compact JSON object. Every object but the first is preceded by a comma
// and a newline, so the objects form the inside of the array that runGuideCommand opens and
// closes.
void writeJson(const GuideProgramme &p, bool first)
{
    const QByteArray line = QJsonDocument(QJsonObject{{"channel", p.channelId},
                                                      {"start", p.start},
                                                      {"stop", p.stop},
                                                      {"title", p.title},
                                                      {"description", p.description}})
                                .toJson(QJsonDocument::Compact);
    if (!first)
        std::fputs(",\n", stdout);
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
}

} // namespace

int runGuideCommand(const QStringList &args)
{
    if (args.size() < 2 || args[0] != QLatin1String("import"))
        return cli::usage(kUsage);
    QString source = args[1];
    QString playlistPath, databasePath;
    double shift = 0;
    bool json = false, all = false;
    // Options start after SOURCE. An option that takes a value but comes last fails its own test
    // and falls to the final else, so it gets the usage line just like an unknown option.
    for (int i = 2; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--channels") && i + 1 < args.size()) {
            playlistPath = args[++i];
        } else if (a == QLatin1String("--database") && i + 1 < args.size()) {
            databasePath = args[++i];
        } else if (a == QLatin1String("--shift") && i + 1 < args.size()) {
            bool ok = false;
            shift = args[++i].toDouble(&ok);
            if (!ok)
                return cli::usage(kUsage);
        } else if (a == QLatin1String("--json")) {
            json = true;
        } else if (a == QLatin1String("--all")) {
            all = true;
        } else {
            return cli::usage(kUsage);
        }
    }
    // --channels is the only option that must be given.
    if (playlistPath.isEmpty())
        return cli::usage(kUsage);
    if (source == QLatin1String("-")) {
        // An address with an account's credentials stays out of the process arguments.
        std::string line;
        std::getline(std::cin, line);
        source = QString::fromStdString(line).trimmed();
    }

    QFile playlist(playlistPath);
    if (!playlist.open(QIODevice::ReadOnly))
        return cli::fail(QStringLiteral("cannot read %1: %2").arg(playlistPath, playlist.errorString()));
    // The playlist is read whole into memory below, so a file over 2 GiB (2 << 30 bytes) is
    // refused before it is read.
    if (playlist.size() > (qint64(2) << 30))
        return cli::fail(QStringLiteral("%1 is larger than 2 GiB").arg(playlistPath));
    const QList<ChannelRef> channels = [&playlist] {
        const QByteArray text = playlist.readAll();
        return M3uParser::parse(text).channels;
    }();
    playlist.close();

    QElapsedTimer clock;
    clock.start();
    GuideImportRequest request;
    request.databasePath = databasePath;
    request.sources = {source};
    // The same shift goes into the channel list and into the request.
    request.channels = guideChannelsOf(channels, shift);
    request.shiftHours = shift;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // --all widens the window to the whole qint64 range. Otherwise the window runs from
    // guidePastDays days back to seven days ahead: with 3 days it spans now - 259200 to now +
    // 604800 seconds.
    request.window = all ? GuideWindow{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()}
                         : GuideWindow{now - qint64(guidePastDays(channels)) * 86400, now + 7 * 86400};
    request.ignoreValidators = true;
    request.allowLocalFiles = true;
    bool first = true;
    if (json) {
        std::fputs("[\n", stdout);
        request.observer = [&first](const GuideProgramme &p) {
            writeJson(p, first);
            first = false;
            return true;
        };
    }
    const GuideImportOutcome outcome = runGuideImport(request);
    // The array is closed even when the import failed, before the failure is reported. With no
    // programme printed, first is still true and the output is "[\n]\n".
    if (json)
        std::fputs(first ? "]\n" : "\n]\n", stdout);
    if (outcome.status == GuideImportOutcome::Status::Failed)
        return cli::fail(outcome.error);
    if (!json) {
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        cli::print(QStringLiteral("channels matched %1").arg(outcome.channelsMatched));
        cli::print(QStringLiteral("programmes kept %1").arg(outcome.programmesKept));
        cli::print(QStringLiteral("seconds %1").arg(seconds, 0, 'f', 2));
        cli::print(QStringLiteral("peak MiB %1").arg(peakMiB(), 0, 'f', 1));
        cli::print(QStringLiteral("programmes skipped unread %1").arg(outcome.programmesSkipped));
        // xmlBytes is divided by 2^20: 3145728 bytes prints as 3.0.
        cli::print(QStringLiteral("xml MiB %1").arg(double(outcome.xmlBytes) / (1 << 20), 0, 'f', 1));
    }
    return cli::kOk;
}
