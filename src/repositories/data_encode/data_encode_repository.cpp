#include "repositories/data_encode/data_encode_repository.h"

#include "repositories/data_encode/json_text.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QStringDecoder>

namespace {

// How many Base64 characters may come before the filler (minus two) and how long the filler may be.
constexpr int kHeadDraws = 42;
constexpr int kFillerDraws = 62;

} // namespace

const QString &DataEncodeRepository::alphabet()
{
    static const QString letters =
        QStringLiteral("NDapCSlgTmYyKGQUPBqkhnRtrwMFWA2XZxE7fv0sJiVd1u8b6I9jHOo35Lcze4");
    return letters;
}

QString DataEncodeRepository::randomString(int count) const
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

QString DataEncodeRepository::customEncode(const QString &text) const
{
    const QString base64 = QString::fromLatin1(text.toUtf8().toBase64());
    auto *random = QRandomGenerator::global();
    const int head = random->bounded(kHeadDraws) + 2;
    const int filler = random->bounded(kFillerDraws);
    QString out;
    out.reserve(base64.size() + filler + 2);
    out.append(alphabet().at(head));
    out.append(alphabet().at(filler));
    out.append(base64.left(head));
    out.append(randomString(filler));
    out.append(base64.mid(head));
    return out;
}

std::optional<QJsonValue> DataEncodeRepository::customDecode(const QString &scrambled) const
{
    const qsizetype length = scrambled.size();
    if (length < 2)
        return std::nullopt;
    const qsizetype headLength = alphabet().indexOf(scrambled.at(length - 2));
    const qsizetype fillerLength = alphabet().indexOf(scrambled.at(length - 1));
    if (headLength < 0 || fillerLength < 0)
        return std::nullopt;
    const QStringView body = QStringView(scrambled).left(length - 2);
    if (headLength + fillerLength > body.size())
        return std::nullopt;
    const QStringView head = body.left(headLength);
    const QStringView tail = body.mid(headLength + fillerLength);
    if (head.isEmpty() || tail.isEmpty())
        return std::nullopt;

    const QString base64 = head.toString() + tail.toString();
    if (base64.size() % 4 != 0) // the standard form is padded; anything else was damaged on the way
        return std::nullopt;
    const auto decoded =
        QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString json = utf8.decode(*decoded);
    if (utf8.hasError())
        return std::nullopt;
    return json_text::parseValue(json.toUtf8());
}
