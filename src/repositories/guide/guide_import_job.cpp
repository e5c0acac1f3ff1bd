/*
 * Runs one import from start to end on the calling thread: it checks the sources, opens the saved
 * guide for its validators, then fetches each source into an XmltvImport. The import's kept
 * programmes go to a Writer that is begun only when the first programme arrives. A failed or
 * malformed source returns at once and the writer is dropped, so the saved guide stays as it was.
 * When every source is unchanged only the check times are written. Otherwise the validators and
 * shift are saved, and the replacement is either committed or left finished for the caller.
 */
#include "guide_import_job.h"

#include "guide_database.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QSet>
#include <QUrl>

#include <QCoro/QCoroTask>

namespace {

// The outcome's status stays at its default, Failed.
GuideImportOutcome failure(QString error)
{
    GuideImportOutcome outcome;
    outcome.error = std::move(error);
    return outcome;
}

} // namespace

GuideImportOutcome runGuideImport(const GuideImportRequest &request)
{
    if (request.sources.isEmpty())
        return failure(QStringLiteral("the playlist names no guide"));
    for (const QString &source : request.sources) {
        const QString scheme = QUrl(source).scheme();
        // A bare path has an empty scheme, so it is refused here unless allowLocalFiles is set.
        if (!request.allowLocalFiles && scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            return failure(QStringLiteral("%1 is not a web address").arg(GuideFetcher::displayName(source)));
    }
    std::unique_ptr<GuideDatabase> database;
    std::unique_ptr<GuideDatabase::Writer> writer;
    QString error;
    // An empty path opens no database and begins no writer: programmes then reach only the
    // observer.
    if (!request.databasePath.isEmpty()) {
        // What a stopped import left behind goes whatever becomes of this one.
        GuideDatabase::discardReplacement(request.databasePath);
        database = GuideDatabase::open(request.databasePath, &error);
        if (!database)
            return failure(error);
    }

    QNetworkAccessManager network;
    GuideFetcher fetcher(network);
    GuideImportOutcome outcome;
    // Indexes into request.channels that any source fed, gathered over all sources.
    QSet<int> matched;
    QList<QPair<QString, GuideValidators>> answered;
    QStringList unchanged;
    bool anyFetched = false;

    // A second round reads, without validators, the sources that were unchanged while another one changed:
    // the guide is rebuilt from all of them.
    for (int round = 0; round < 2; ++round) {
        // Example: with sources A and B, A answers 304 and B is fetched, so round 1 reads A again
        // without validators; if both answer 304, round 1 reads nothing.
        const QStringList sources = round == 0 ? request.sources : (anyFetched ? unchanged : QStringList());
        for (const QString &source : sources) {
            const bool askValidators = round == 0 && !request.ignoreValidators && database;
            const GuideValidators known = askValidators ? database->validators(source) : GuideValidators{};
            GuideChannelMatcher matcher(request.channels);
            // The writer is begun at the first kept programme, so a run where every source is
            // unchanged creates no replacement file; a false return stops the XMLTV feed and with
            // it the fetch.
            auto sink = [&](const GuideProgramme &programme) {
                if (!writer && database) {
                    writer = GuideDatabase::beginReplace(request.databasePath, &error);
                    if (!writer)
                        return false;
                }
                if (writer && !writer->add(programme)) {
                    error = writer->error();
                    return false;
                }
                return !request.observer || request.observer(programme);
            };
            XmltvImport import(matcher, request.window, sink);
            // QCoro::waitFor blocks this thread until the fetch coroutine ends.
            const GuideFetchResult fetched =
                QCoro::waitFor(fetcher.fetch(source, known, request.limits,
                                             [&import](QByteArrayView bytes) { return import.feed(bytes); }));
            // An unchanged source is never finished by the import and adds nothing to the byte or
            // programme counts.
            if (fetched.status == GuideFetchResult::Status::NotModified) {
                unchanged.append(source);
                continue;
            }
            const XmltvImportReport report = import.finish();
            outcome.inputBytes += report.inputBytes;
            outcome.xmlBytes += report.xmlBytes;
            if (fetched.status == GuideFetchResult::Status::Failed || !report.ok) {
                // The fetcher's message comes first, then a writer error, then the parser's.
                const QString why = !fetched.error.isEmpty() ? fetched.error
                                    : !error.isEmpty()       ? error
                                                             : report.error;
                return failure(QStringLiteral("%1: %2").arg(GuideFetcher::displayName(source), why));
            }
            anyFetched = true;
            outcome.programmesKept += report.programmesKept;
            outcome.programmesSkipped += report.programmesSkipped;
            for (int i = 0; i < request.channels.size(); ++i) {
                if (matcher.isMatched(i))
                    matched.insert(i);
            }
            answered.append({source, fetched.validators});
        }
    }
    outcome.channelsMatched = int(matched.size());
    // Only reached when no source was fetched in either round; each source is marked as checked
    // now.
    if (!anyFetched) {
        outcome.status = GuideImportOutcome::Status::Unchanged;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        for (const QString &source : request.sources)
            database->setCheckedAt(source, now);
        return outcome;
    }
    if (database) {
        // A guide with no programme of the playlist's channels still replaces the old one.
        if (!writer && !(writer = GuideDatabase::beginReplace(request.databasePath, &error)))
            return failure(error);
        // Each source read gets the validators of its last answer; one read in both rounds is
        // saved twice, the later answer last.
        for (const auto &[source, validators] : answered)
            writer->setValidators(source, validators);
        writer->setShiftHours(request.shiftHours);
        database.reset(); // a reader of the old guide, closed before it is replaced
        // finish() leaves the indexed file beside the guide, while commit() also renames it over
        // the guide.
        if (!(request.leaveForCaller ? writer->finish() : writer->commit()))
            return failure(writer->error());
        outcome.replacementReady = request.leaveForCaller;
    }
    outcome.status = GuideImportOutcome::Status::Imported;
    return outcome;
}
