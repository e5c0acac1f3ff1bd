/*
 * Fetches one picture for an image provider and turns the reply into a texture. The constructor
 * either schedules a failure or starts a GET carrying the given headers; onReplyFinished then
 * takes the guard's refusal, the network error or the decoded picture, emits finished and, for a
 * fresh download, writes the body into the manager's cache. cancel is queued onto this object's
 * thread, where the reply lives. textureFactory and errorString report what onReplyFinished or
 * failSoon left.
 */
#include "app/picture_response.h"

#include "app/picture_guard.h"

#include <QAbstractNetworkCache>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickTextureFactory>

PictureResponse::PictureResponse(QNetworkAccessManager &network, const QUrl &address, QSize target,
                                 PictureFit fit, qint64 maxPixels, std::function<QImage(const QImage &)> finish,
                                 const StreamHeaders &headers)
    : m_network(network), m_target(target), m_fit(fit), m_maxPixels(maxPixels), m_finish(std::move(finish))
{
    // Neither failure starts a request, so m_reply stays null for the destructor and cancel.
    if (address.isEmpty()) {
        failSoon(QStringLiteral("No picture address"));
        return;
    }
    if (!isPictureAddress(address)) {
        failSoon(QStringLiteral("Only web addresses are shown as pictures"));
        return;
    }
    QNetworkRequest request(address);
    if (!headers.userAgent().isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, headers.userAgent());
    if (!headers.referrer().isEmpty())
        request.setRawHeader("Referer", headers.referrer().toUtf8());
    if (!headers.origin().isEmpty())
        request.setRawHeader("Origin", headers.origin().toUtf8());
    // The manager's guard is attached to the reply as the manager creates it.
    m_reply = network.get(request);
    connect(m_reply, &QNetworkReply::finished, this, &PictureResponse::onReplyFinished);
}

PictureResponse::~PictureResponse()
{
    // m_reply is null once onReplyFinished has handed it to deleteLater, or once the manager has
    // deleted it, so the reply is deleted at most once.
    delete m_reply.data();
}

QQuickTextureFactory *PictureResponse::textureFactory() const
{
    return QQuickTextureFactory::textureFactoryForImage(m_picture);
}

void PictureResponse::cancel()
{
    // With no connection type given, a call from another thread is queued into this object's
    // thread; abort then leads to onReplyFinished, which emits finished.
    QMetaObject::invokeMethod(this, [this] {
        if (m_reply && m_reply->isRunning())
            m_reply->abort();
    });
}

void PictureResponse::failSoon(const QString &error)
{
    m_error = error;
    // Queued so finished arrives after the constructor has returned, when the engine can be
    // connected to it.
    QMetaObject::invokeMethod(this, &QQuickImageResponse::finished, Qt::QueuedConnection);
}

void PictureResponse::onReplyFinished()
{
    // Reached from inside abort() as well: the reply goes later, never here.
    QNetworkReply *reply = m_reply;
    // Cleared first so the destructor and cancel no longer reach a reply already scheduled for
    // deletion.
    m_reply = nullptr;
    reply->deleteLater();
    // The refusal is checked before error(), since an aborted reply also carries a cancellation
    // error whose text would hide the reason.
    const QString refusal = pictureRefusal(reply);
    if (!refusal.isEmpty()) {
        m_error = refusal;
    } else if (reply->error() != QNetworkReply::NoError) {
        m_error = reply->errorString();
    } else {
        const QByteArray bytes = reply->readAll();
        const QImage picture = decodePicture(bytes, m_target, m_fit, m_maxPixels, &m_error);
        if (!picture.isNull()) {
            // On a failed decode decodePicture has already set m_error and m_picture stays null.
            m_picture = m_finish ? m_finish(picture) : picture;
            // A reply answered from the cache is not written back to it.
            if (!reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool())
                keepInCache(reply->request().url(), *reply, bytes);
        }
    }
    emit finished();
}

void PictureResponse::keepInCache(const QUrl &address, const QNetworkReply &reply, const QByteArray &bytes)
{
    // A manager without a cache keeps nothing.
    QAbstractNetworkCache *cache = m_network.cache();
    if (!cache)
        return;
    QNetworkCacheMetaData meta;
    meta.setUrl(address);
    meta.setSaveToDisk(true);
    meta.setLastModified(reply.header(QNetworkRequest::LastModifiedHeader).toDateTime());
    // The bytes kept are the decoded body: the transfer's own headers would misdescribe them.
    QNetworkCacheMetaData::RawHeaderList headers;
    for (const auto &header : reply.rawHeaderPairs()) {
        const QByteArray name = header.first.toLower();
        if (name != "content-length" && name != "content-encoding" && name != "transfer-encoding" &&
            name != "connection" && name != "keep-alive" && name != "set-cookie")
            headers.append(header);
    }
    meta.setRawHeaders(headers);
    QNetworkCacheMetaData::AttributesMap attributes;
    // Status code and reason phrase are stored with the entry alongside the filtered headers.
    attributes.insert(QNetworkRequest::HttpStatusCodeAttribute,
                      reply.attribute(QNetworkRequest::HttpStatusCodeAttribute));
    attributes.insert(QNetworkRequest::HttpReasonPhraseAttribute,
                      reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute));
    meta.setAttributes(attributes);
    // prepare may decline the entry; a short write removes the half-written entry so a truncated
    // body is never kept.
    if (QIODevice *device = cache->prepare(meta)) {
        if (device->write(bytes) == bytes.size())
            cache->insert(device);
        else
            cache->remove(address);
    }
}
