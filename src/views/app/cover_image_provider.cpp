#include "app/cover_image_provider.h"

#include "app/picture_response.h"

#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>

namespace {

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

} // namespace

QString CoverImageProvider::defaultDirectory()
{
    // Beside the other pictures' cache, not inside it: each cache counts and trims everything in its folder.
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/covers");
}

QQuickImageResponse *CoverImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    const int radius = id.left(slash).toInt();
    const QUrl address(QUrl::fromPercentEncoding(id.mid(slash + 1).toUtf8()));
    return new PictureResponse(network(), address, requestedSize, PictureFit::Fill, limits().maxPixels,
                               [radius](const QImage &picture) { return roundTopCorners(picture, radius); });
}
