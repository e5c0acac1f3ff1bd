#include "app/picture_image_provider.h"

#include "app/picture_response.h"

QQuickImageResponse *PictureImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    const QUrl address(QUrl::fromPercentEncoding(id.toUtf8()));
    return new PictureResponse(network(), address, requestedSize, PictureFit::Fit, limits().maxPixels);
}
