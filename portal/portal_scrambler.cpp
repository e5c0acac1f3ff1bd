#include "portal_scrambler.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QStringDecoder>

namespace portal_scrambler {

namespace {

std::optional<QJsonValue> parseJsonValue(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson('[' + json + ']', &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return std::nullopt;
    return document.array().at(0);
}

QString filler(int count)
{
    QString out;
    auto *random = QRandomGenerator::global();
    for (int i = 0; i < count; ++i)
        out.append(alphabet().at(random->bounded(int(alphabet().size()))));
    return out;
}

} // namespace

const QString &alphabet()
{
    static const QString letters =
        QStringLiteral("NDapCSlgTmYyKGQUPBqkhnRtrwMFWA2XZxE7fv0sJiVd1u8b6I9jHOo35Lcze4");
    return letters;
}

std::optional<QJsonValue> decodeRequest(const QString &scrambled)
{
    if (scrambled.size() < 2)
        return std::nullopt;
    const qsizetype headLength = alphabet().indexOf(scrambled.at(0));
    const qsizetype fillerLength = alphabet().indexOf(scrambled.at(1));
    if (headLength < 0 || fillerLength < 0)
        return std::nullopt;
    const QStringView body = QStringView(scrambled).mid(2);
    if (headLength + fillerLength > body.size())
        return std::nullopt;
    const QString base64 = body.left(headLength).toString() + body.mid(headLength + fillerLength).toString();
    if (base64.isEmpty() || base64.size() % 4 != 0)
        return std::nullopt;
    const auto decoded =
        QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(*decoded);
    if (utf8.hasError())
        return std::nullopt;
    return parseJsonValue(text.toUtf8());
}

QString encodeAnswer(const QByteArray &json)
{
    const QString base64 = QString::fromLatin1(json.toBase64());
    // The reader needs a non-empty part on each side of the filler; a position is one alphabet character.
    const int maxHead = int(std::min<qsizetype>(alphabet().size() - 1, base64.size() - 1));
    auto *random = QRandomGenerator::global();
    const int head = maxHead >= 1 ? 1 + random->bounded(maxHead) : 1;
    const int fill = random->bounded(int(alphabet().size()));
    return base64.left(head) + filler(fill) + base64.mid(head) + alphabet().at(head) + alphabet().at(fill);
}

} // namespace portal_scrambler
