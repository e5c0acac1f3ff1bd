#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// One JSON string value between UTF-8 text and its JSON form, without a document in between: the saved
// copy of a playlist runs to hundreds of megabytes, and a QJsonDocument round trip held it three times
// over (JSON, UTF-16, UTF-8) and took a second.
namespace json_string {

// The UTF-8 text of the JSON string `json` (white space around it allowed); nothing when `json` is not
// exactly one JSON string, holds bytes that are not UTF-8 or escapes half a surrogate pair.
std::optional<QByteArray> decode(QByteArrayView json);
// The same, written over `json`'s own bytes: the text is never longer than its JSON.
std::optional<QByteArray> decodeInPlace(QByteArray json);

// The JSON string of the UTF-8 text `utf8`, escaped as QJsonDocument writes it (quote, backslash and
// control characters; nothing else); nothing when `utf8` is not UTF-8.
std::optional<QByteArray> encode(QByteArrayView utf8);

// The length of the well-formed UTF-8 sequence that starts at `p` (its first byte at least 0x80), or 0.
qsizetype utf8SequenceLength(const unsigned char *p, const unsigned char *end);

// Whether `utf8` is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool isUtf8(QByteArrayView utf8);

} // namespace json_string
