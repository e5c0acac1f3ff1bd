#include "repositories/data_encode/data_encode_repository.h"

#include "repositories/data_encode/scrambled_envelope.h"

#include <QRandomGenerator>

#include <algorithm>

namespace {

// How many Base64 characters may come before the filler (minus two) and how long the filler may be.
constexpr int kHeadDraws = 42;
constexpr int kFillerDraws = 62;

} // namespace

const QString &DataEncodeRepository::alphabet()
{
    return scrambled_envelope::alphabet();
}

QString DataEncodeRepository::randomString(int count) const
{
    return scrambled_envelope::filler(count);
}

QString DataEncodeRepository::customEncode(const QString &text) const
{
    const QString base64 = QString::fromLatin1(text.toUtf8().toBase64());
    auto *random = QRandomGenerator::global();
    // A short text has fewer Base64 characters than the drawn head: the marker must still say where the
    // filler starts.
    const int head = int(std::min<qsizetype>(random->bounded(kHeadDraws) + 2, base64.size()));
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
    const auto parts = scrambled_envelope::split(QStringView(scrambled).left(length - 2),
                                                 scrambled.at(length - 2), scrambled.at(length - 1));
    if (!parts || parts->head.isEmpty() || parts->tail.isEmpty())
        return std::nullopt;
    return scrambled_envelope::decodeJson(parts->head.toString() + parts->tail.toString());
}
