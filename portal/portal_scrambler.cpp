/*
 * Turns scrambled text into JSON and back: a request starts with its two alphabet markers, an
 * answer ends with them. The text between is base64 JSON, split by filler at the head position.
 */
#include "portal_scrambler.h"

#include "repositories/data_encode/scrambled_envelope.h"

#include <QRandomGenerator>

namespace portal_scrambler {

const QString &alphabet()
{
    return scrambled_envelope::alphabet();
}

std::optional<QJsonValue> decodeRequest(const QString &scrambled)
{
    if (scrambled.size() < 2)
        return std::nullopt;
    // The markers are the first two characters; split gets the rest, and head and tail are
    // rejoined without the filler before decoding.
    const auto parts = scrambled_envelope::split(QStringView(scrambled).mid(2), scrambled.at(0), scrambled.at(1));
    if (!parts)
        return std::nullopt;
    return scrambled_envelope::decodeJson(parts->head.toString() + parts->tail.toString());
}

QString encodeAnswer(const QByteArray &json)
{
    const QString base64 = QString::fromLatin1(json.toBase64());
    // The reader needs a non-empty part on each side of the filler; a position is one alphabet character.
    const int maxHead = int(std::min<qsizetype>(alphabet().size() - 1, base64.size() - 1));
    auto *random = QRandomGenerator::global();
    // bounded(maxHead) gives 0 to maxHead - 1, so head lies in 1 to maxHead and both sides stay
    // non-empty; e.g. base64 "eyJ9" gives maxHead 3 and head 1, 2 or 3.
    const int head = maxHead >= 1 ? 1 + random->bounded(maxHead) : 1;
    const int fill = random->bounded(int(alphabet().size()));
    return base64.left(head) + scrambled_envelope::filler(fill) + base64.mid(head) + alphabet().at(head) +
           alphabet().at(fill);
}

} // namespace portal_scrambler
