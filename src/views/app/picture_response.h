#pragma once

#include "app/picture_decode.h"
#include "models/stream_headers.h"

#include <QImage>
#include <QPointer>
#include <QQuickImageResponse>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// One provider picture for the screens, through a manager made by ImageCacheFactory (which holds every
// reply to the picture limits): only web addresses, decoded within the pixel cap, and kept in the disk
// cache only once it arrived whole and decoded. `finish` shapes the decoded picture (rounded corners);
// `headers` go with the request, for servers that answer only the player their playlist names.
class PictureResponse : public QQuickImageResponse {
public:
    PictureResponse(QNetworkAccessManager &network, const QUrl &address, QSize target, PictureFit fit,
                    qint64 maxPixels, std::function<QImage(const QImage &)> finish = {},
                    const StreamHeaders &headers = {});
    // The reply stays the manager's child: whichever of the two goes first takes it along.
    ~PictureResponse() override;

    QQuickTextureFactory *textureFactory() const override;
    QString errorString() const override { return m_error; }
    // May come from another thread: the reply lives in this one.
    void cancel() override;

private:
    void failSoon(const QString &error);
    void onReplyFinished();
    void keepInCache(const QUrl &address, const QNetworkReply &reply, const QByteArray &bytes);

    QNetworkAccessManager &m_network;
    QSize m_target;
    PictureFit m_fit;
    qint64 m_maxPixels;
    std::function<QImage(const QImage &)> m_finish;
    QPointer<QNetworkReply> m_reply;
    QImage m_picture;
    QString m_error;
};
