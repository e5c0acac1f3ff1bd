/*
 * Any Base64 error gives an empty string; decoded bytes are read as UTF-8.
 */
#include "repositories/util/base64_text.h"

#include <QByteArray>

QString base64_text::decode(const QString &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? QString::fromUtf8(*decoded) : QString();
}
