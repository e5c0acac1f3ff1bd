/*
 * Streams a guide source to a caller's sink in pieces of at most one chunk, either from a local
 * file read in a loop or from an http(s) address over the given network manager. For an address,
 * the saved ETag and Last-Modified go out as conditional headers. Only a 200 body is passed on; a
 * 304 ends as NotModified carrying the known validators, and anything else ends as Failed with a
 * message built from displayName, so the query and user part of the address never reach the user.
 * The byte limit, an overall deadline and an idle timeout can each abort the transfer.
 */
#include "guide_fetcher.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroNetworkReply>

namespace {

// 1 << 20 is 1,048,576 bytes: the size of each file read and the largest piece taken from a reply
// at once.
constexpr qint64 kFileChunk = 1 << 20;

bool isWebAddress(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

// Every failure keeps the bytes already read; an empty error marks a transfer the sink stopped,
// whose reason its owner holds.
GuideFetchResult failed(QString error, qint64 bytes = 0)
{
    GuideFetchResult result;
    result.error = std::move(error);
    result.bytes = bytes;
    return result;
}

// An empty file ends as Fetched with 0 bytes and the sink never called; the chunk that pushes the
// total past maxBytes is counted but never handed on, so a file of exactly maxBytes still passes.
GuideFetchResult readFile(const QString &path, GuideFetchLimits limits, const GuideFetcher::Sink &sink)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    GuideFetchResult result;
    QByteArray chunk(kFileChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n < 0)
            return failed(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()), result.bytes);
        if (n == 0)
            break;
        result.bytes += n;
        if (result.bytes > limits.maxBytes)
            return failed(QStringLiteral("%1 is larger than the guide limit").arg(path), result.bytes);
        // A false from the sink ends the read with an empty error, as in failed() above.
        if (!sink(QByteArrayView(chunk.constData(), n)))
            return failed(QString(), result.bytes);
    }
    result.status = GuideFetchResult::Status::Fetched;
    return result;
}

} // namespace

QString GuideFetcher::displayName(const QString &source)
{
    const QUrl url(source);
    if (!isWebAddress(url))
        return source;
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

QCoro::Task<GuideFetchResult> GuideFetcher::fetch(QString source, GuideValidators known,
                                                  GuideFetchLimits limits, Sink sink)
{
    const QUrl url(source);
    if (!isWebAddress(url))
        co_return readFile(url.isLocalFile() ? url.toLocalFile() : source, limits, sink);

    QNetworkRequest request(url);
    // Qt aborts the reply when no byte arrives for this many milliseconds (60000 with the default
    // limits).
    request.setTransferTimeout(int(limits.idle.count()));
    // The body's own size is held to maxBytes below; Qt's ratio check would refuse a well-packed guide.
    request.setDecompressedSafetyCheckThreshold(-1);
    if (!known.etag.isEmpty())
        request.setRawHeader("If-None-Match", known.etag.toLatin1());
    if (!known.lastModified.isEmpty())
        request.setRawHeader("If-Modified-Since", known.lastModified.toLatin1());

    // A QPointer, so that drain() and the deadline see null rather than a deleted reply.
    QPointer<QNetworkReply> reply = m_network.get(request);
    GuideFetchResult result;
    QString refusal;
    bool stoppedBySink = false;
    // Runs on every readyRead and once more after the reply finishes; it stops feeding once a
    // refusal or a sink stop has aborted the reply, so nothing arrives after the abort.
    auto drain = [&] {
        if (!reply || !refusal.isEmpty() || stoppedBySink)
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 200) // a 304 or an error page is not a guide
            return;
        while (reply->bytesAvailable() > 0) {
            const QByteArray piece = reply->read(kFileChunk);
            result.bytes += piece.size();
            if (result.bytes > limits.maxBytes) {
                refusal = QStringLiteral("the guide is larger than the limit");
                reply->abort();
                return;
            }
            if (!sink(piece)) {
                stoppedBySink = true;
                reply->abort();
                return;
            }
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, drain);
    QTimer deadline;
    deadline.setSingleShot(true);
    // The reply is the context object, so the connection goes away with the reply; the lambda
    // keeps a reference to `refusal`, and stop() below ends the timer before the coroutine leaves.
    QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
        refusal = QStringLiteral("the guide took too long to arrive");
        reply->abort();
    });
    deadline.start(limits.deadline);

    co_await qCoro(reply.data()).waitForFinished();
    deadline.stop();
    // Takes the bytes that were still buffered when the reply finished.
    drain();
    // Hands the reply to deleteLater on every co_return below.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owned(
        reply.data(), [](QNetworkReply *r) { r->deleteLater(); });
    const QString where = displayName(source);
    if (stoppedBySink)
        co_return failed(QString(), result.bytes);
    if (!refusal.isEmpty())
        co_return failed(QStringLiteral("%1: %2").arg(where, refusal), result.bytes);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 304) {
        result.status = GuideFetchResult::Status::NotModified;
        result.validators = known;
        co_return result;
    }
    // Status 0 with an error means no HTTP answer came at all; only the numeric error code is
    // shown.
    if (reply->error() != QNetworkReply::NoError && status == 0)
        // Qt's own text may quote the whole address, credentials and all.
        co_return failed(
            QStringLiteral("%1 cannot be reached (network error %2)").arg(where).arg(int(reply->error())),
            result.bytes);
    if (status != 200)
        co_return failed(QStringLiteral("%1 answered %2").arg(where).arg(status), result.bytes);
    // A 200 whose transfer then broke, for instance on the idle timeout, is not a whole guide.
    if (reply->error() != QNetworkReply::NoError)
        co_return failed(QStringLiteral("%1: the transfer broke off").arg(where), result.bytes);
    result.status = GuideFetchResult::Status::Fetched;
    // A header the server did not send gives an empty string, and fetch() sends no such header
    // next time.
    result.validators.etag = QString::fromLatin1(reply->rawHeader("ETag"));
    result.validators.lastModified = QString::fromLatin1(reply->rawHeader("Last-Modified"));
    co_return result;
}
