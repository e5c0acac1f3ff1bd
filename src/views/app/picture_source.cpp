/*
 * Packs a picture address and its request headers into an image-provider source string, and
 * unpacks that string on the provider's side. pictureSource percent-encodes the address and, only
 * when there are headers, appends them after "?h=" as a compact JSON array in base64url without
 * padding; readPictureId reverses both steps, keeping the address even when the header part cannot
 * be read.
 */
#include "app/picture_source.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
const QString kHeadersMark = QStringLiteral("?h=");
constexpr auto kBase64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
} // namespace

QString pictureSource(const QString &address, const StreamHeaders &headers)
{
    if (address.isEmpty())
        return {};
    // An empty address yields an empty source rather than a provider id.
    QString source = QStringLiteral("image://picture/") + QString::fromLatin1(QUrl::toPercentEncoding(address));
    if (!headers.isEmpty()) {
        // The fields go by position, so readPictureId must read them in this order: user agent,
        // referrer, origin.
        const QJsonArray fields{headers.userAgent(), headers.referrer(), headers.origin()};
        source += kHeadersMark +
                  QString::fromLatin1(QJsonDocument(fields).toJson(QJsonDocument::Compact).toBase64(kBase64));
    }
    return source;
}

PictureRequestId readPictureId(const QString &id)
{
    // An encoded address holds no literal '?', so the mark can only be the one added above.
    const qsizetype mark = id.indexOf(kHeadersMark);
    // With no mark indexOf gives -1, and left(-1) keeps the whole id as the address.
    PictureRequestId request{QUrl(QUrl::fromPercentEncoding(id.left(mark).toUtf8())), {}};
    if (mark < 0)
        return request;
    const auto decoded =
        QByteArray::fromBase64Encoding(id.mid(mark + kHeadersMark.size()).toLatin1(), kBase64 |
                                                                                          QByteArray::AbortOnBase64DecodingErrors);
    const QJsonArray fields = QJsonDocument::fromJson(decoded.decoded).array();
    // A damaged suffix or an array of another length leaves the request without headers.
    if (decoded && fields.size() == 3)
        request.headers = StreamHeaders(fields[0].toString(), fields[1].toString(), fields[2].toString());
    return request;
}
