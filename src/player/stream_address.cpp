/*
 * Accepts only addresses with a host and one of the listed network schemes.
 */
#include "player/stream_address.h"

#include <QUrl>

bool isStreamAddress(const QString &address)
{
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("rtmp"),
                                     QStringLiteral("rtmps"), QStringLiteral("rtsp"),  QStringLiteral("udp"),
                                     QStringLiteral("rtp"),  QStringLiteral("mms")};
    const QUrl url(address.trimmed());
    return url.isValid() && !url.host().isEmpty() && schemes.contains(url.scheme().toLower());
}
