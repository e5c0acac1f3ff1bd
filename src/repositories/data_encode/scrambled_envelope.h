#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <optional>

// The pieces of the device portal's scrambled payloads that the program and the portal share: Base64 of
// UTF-8 JSON, split in two around a run of filler characters, with two marker characters (the head's
// length and the filler's, as positions in one order of the 62 letters and digits) at the start of a
// request and the end of an answer.
namespace scrambled_envelope {

const QString &alphabet();

// `count` characters drawn uniformly from the alphabet.
QString filler(int count);

struct Parts {
    QStringView head;
    QStringView tail;
};

// Splits a body (markers removed) at the positions its markers give; nothing when a marker is not in the
// alphabet or the positions lie beyond the body.
std::optional<Parts> split(QStringView body, QChar headMarker, QChar fillerMarker);

// The JSON value in padded Base64 of UTF-8 text; nothing when any step fails.
std::optional<QJsonValue> decodeJson(const QString &base64);

} // namespace scrambled_envelope
