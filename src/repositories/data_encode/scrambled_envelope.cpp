/*
 * Holds the shared pieces of the scrambled payload: the marker alphabet, random filler drawn from
 * it, the split of a body at the lengths two markers encode, and the decoding of the rejoined
 * Base64 into a JSON value.
 */
#include "repositories/data_encode/scrambled_envelope.h"

#include "repositories/data_encode/json_text.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QStringDecoder>

namespace scrambled_envelope {

const QString &alphabet()
{
    static const QString letters =
        QStringLiteral("NDapCSlgTmYyKGQUPBqkhnRtrwMFWA2XZxE7fv0sJiVd1u8b6I9jHOo35Lcze4");
    return letters;
}

QString filler(int count)
{
    QString out;
    if (count <= 0)
        return out;
    out.reserve(count);
    auto *random = QRandomGenerator::global();
    for (int i = 0; i < count; ++i)
        out.append(alphabet().at(random->bounded(int(alphabet().size()))));
    return out;
}

std::optional<Parts> split(QStringView body, QChar headMarker, QChar fillerMarker)
{
    // A marker's position in the alphabet is the length it gives: the character at index 5 means
    // five.
    const qsizetype headLength = alphabet().indexOf(headMarker);
    const qsizetype fillerLength = alphabet().indexOf(fillerMarker);
    if (headLength < 0 || fillerLength < 0 || headLength + fillerLength > body.size())
        return std::nullopt;
    // The filler between the head and the tail is dropped.
    return Parts{body.left(headLength), body.mid(headLength + fillerLength)};
}

std::optional<QJsonValue> decodeJson(const QString &base64)
{
    // The standard form is padded; anything else was damaged on the way.
    if (base64.isEmpty() || base64.size() % 4 != 0)
        return std::nullopt;
    // The abort flag makes any character outside Base64 a failure.
    const auto decoded =
        QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString json = utf8.decode(*decoded);
    // Invalid UTF-8 sets hasError, which rejects the text.
    if (utf8.hasError())
        return std::nullopt;
    return json_text::parseValue(json.toUtf8());
}

} // namespace scrambled_envelope
