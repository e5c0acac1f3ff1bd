#include "app/cover_image_provider.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStandardPaths>

namespace {

// The part of a picture of `size` that fills `target` when scaled: centred, the target's proportions.
QRect cropToFill(QSize size, QSize target)
{
    const double scale = std::max(double(target.width()) / size.width(), double(target.height()) / size.height());
    const QSize kept(std::min(size.width(), int(std::lround(target.width() / scale))),
                     std::min(size.height(), int(std::lround(target.height() / scale))));
    return QRect(QPoint((size.width() - kept.width()) / 2, (size.height() - kept.height()) / 2), kept);
}

QImage roundTopCorners(const QImage &picture, int radius)
{
    if (radius <= 0)
        return picture;
    QImage rounded(picture.size(), QImage::Format_ARGB32_Premultiplied);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(picture));
    QPainterPath outline;
    // Reaching past the bottom edge keeps the lower corners square.
    outline.addRoundedRect(QRectF(0, 0, picture.width(), picture.height() + radius), radius, radius);
    painter.drawPath(outline);
    return rounded;
}

// Decodes `bytes` at `target` (its own size when not valid), cropped to fill.
QImage decodeCover(const QByteArray &bytes, QSize target, QString *error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    const bool scaleWhileReading = target.isValid() && !target.isEmpty() && size.isValid() && !size.isEmpty() &&
                                   !reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    if (scaleWhileReading) {
        reader.setClipRect(cropToFill(size, target));
        reader.setScaledSize(target);
    }
    QImage picture = reader.read();
    if (picture.isNull()) {
        *error = QStringLiteral("The picture cannot be read: %1").arg(reader.errorString());
        return {};
    }
    if (target.isValid() && !target.isEmpty() && picture.size() != target)
        picture = picture.copy(cropToFill(picture.size(), target))
                      .scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture;
}

class CoverResponse : public QQuickImageResponse {
public:
    CoverResponse(QNetworkAccessManager &network, const QUrl &address, QSize target, int radius)
        : m_target(target), m_radius(radius)
    {
        if (!address.isValid() || address.isEmpty()) {
            m_error = QStringLiteral("No picture address");
            QMetaObject::invokeMethod(this, &QQuickImageResponse::finished, Qt::QueuedConnection);
            return;
        }
        m_reply = network.get(QNetworkRequest(address));
        connect(m_reply, &QNetworkReply::finished, this, &CoverResponse::onReplyFinished);
    }

    // The reply stays the manager's child: whichever of the two goes first takes it along.
    ~CoverResponse() override { delete m_reply.data(); }

    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_picture);
    }
    QString errorString() const override { return m_error; }

    // May come from another thread: the reply lives in this one.
    void cancel() override
    {
        QMetaObject::invokeMethod(this, [this] {
            if (m_reply && m_reply->isRunning())
                m_reply->abort();
        });
    }

private:
    void onReplyFinished()
    {
        if (m_reply->error() != QNetworkReply::NoError)
            m_error = m_reply->errorString();
        else
            m_picture = roundTopCorners(decodeCover(m_reply->readAll(), m_target, &m_error), m_radius);
        m_reply->deleteLater();
        m_reply = nullptr;
        emit finished();
    }

    QSize m_target;
    int m_radius;
    QPointer<QNetworkReply> m_reply;
    QImage m_picture;
    QString m_error;
};

} // namespace

CoverImageProvider::CoverImageProvider(QString cacheDirectory) : m_cache(std::move(cacheDirectory)) {}

QString CoverImageProvider::defaultDirectory()
{
    // Beside the other pictures' cache, not inside it: each cache counts and trims everything in its folder.
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/covers");
}

QQuickImageResponse *CoverImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    if (!m_networks.hasLocalData())
        m_networks.setLocalData(m_cache.create(nullptr));
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    const int radius = id.left(slash).toInt();
    const QUrl address(QUrl::fromPercentEncoding(id.mid(slash + 1).toUtf8()));
    return new CoverResponse(*m_networks.localData(), address, requestedSize, radius);
}
