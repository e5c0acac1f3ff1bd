#include "app/picture_guard.h"

#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

namespace {

constexpr char kRefusal[] = "mireloPictureRefusal";

void refuse(QNetworkReply *reply, const QString &why)
{
    if (!reply->isRunning())
        return;
    reply->setProperty(kRefusal, why);
    // abort() emits finished() at once; whoever waits for it must not delete the reply from that handler.
    reply->abort();
}

} // namespace

bool isPictureAddress(const QUrl &address)
{
    const QString scheme = address.scheme().toLower();
    return address.isValid() && !address.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void guardPictureReply(QNetworkReply *reply, const PictureLimits &limits)
{
    const qint64 maxBytes = limits.maxBytes;
    const QString tooLarge = QStringLiteral("The picture is larger than %1 bytes").arg(maxBytes);
    // Nobody reads a picture before it has ended, so the reply's buffer holds the whole body so far; one byte
    // past the cap is enough to refuse it, and the network thread stops reading there.
    reply->setReadBufferSize(maxBytes + 1);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes, tooLarge] {
        bool declared = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&declared);
        if (declared && length > maxBytes)
            refuse(reply, tooLarge);
    });
    // Whatever the transfer coding (chunked, compressed or neither), what counts is what has arrived.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, maxBytes, tooLarge] {
        if (reply->bytesAvailable() > maxBytes)
            refuse(reply, tooLarge);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes, tooLarge](qint64 received) {
        if (received > maxBytes)
            refuse(reply, tooLarge);
    });
    // The transfer time-out only notices silence; a server that sends a byte now and then needs a clock.
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply,
                     [reply] { refuse(reply, QStringLiteral("The picture did not arrive in time")); });
    QObject::connect(reply, &QNetworkReply::finished, deadline, &QTimer::stop);
    deadline->start(limits.deadline);
}

QString pictureRefusal(const QNetworkReply *reply)
{
    return reply->property(kRefusal).toString();
}
