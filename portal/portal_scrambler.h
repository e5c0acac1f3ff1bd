#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <optional>

// The portal's side of the scrambled payloads: requests arrive with their two markers at the start,
// answers leave with them at the end. The alphabet order is shared with the program.
namespace portal_scrambler {

const QString &alphabet();

// Nothing when the text is not a scrambled request holding JSON.
std::optional<QJsonValue> decodeRequest(const QString &scrambled);
QString encodeAnswer(const QByteArray &json);

} // namespace portal_scrambler
