#include "app/picture_image_provider.h"

#include "app/picture_response.h"
#include "app/picture_source.h"

QQuickImageResponse *PictureImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    const PictureRequestId request = readPictureId(id);
    return new PictureResponse(network(), request.address, requestedSize, PictureFit::Fit, limits().maxPixels, {},
                               request.headers);
}
