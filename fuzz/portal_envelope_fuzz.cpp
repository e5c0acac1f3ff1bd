#include "fuzz_check.h"
#include "fuzz_entries.h"

#include "models/playlist_model.h"
#include "portal_scrambler.h"
#include "repositories/data_encode/data_encode_repository.h"
#include "repositories/data_encode/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// What the program takes from a decoded portal answer: the device's fields, the playlists and the word
// tables.
void readAnswer(const std::optional<QJsonValue> &decoded)
{
    if (!decoded || !decoded->isObject())
        return;
    const QJsonObject answer = decoded->toObject();
    for (const char *key : {"device_key", "mac_address", "parent_pin"})
        (void)json_text::toText(answer.value(QLatin1String(key)));
    for (const QJsonValue &entry : answer.value(QLatin1String("urls")).toArray()) {
        QString error;
        if (const auto record = PlayListModel::fromJson(entry.toObject(), &error))
            (void)record->toJson();
        else
            FUZZ_CHECK(!error.isEmpty());
    }
    for (const QJsonValue &language : answer.value(QLatin1String("languages")).toArray()) {
        const QJsonObject words = language.toObject().value(QLatin1String("words")).toObject();
        for (auto it = words.begin(); it != words.end(); ++it)
            (void)json_text::toText(it.value());
    }
}

} // namespace

// The device portal's scrambled payloads in both directions: what the program reads from an answer
// (markers last) and what the portal reads from a request (markers first). A JSON input also checks that
// each side reads back what the other wrote.
int fuzzPortalEnvelope(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    const DataEncodeRepository codec;

    readAnswer(codec.customDecode(text));
    (void)portal_scrambler::decodeRequest(text);

    // The whole answer body {"data": "..."} as the portal client receives it.
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject())
        readAnswer(codec.customDecode(document.object().value(QLatin1String("data")).toString()));

    const auto value = json_text::parseValue(bytes);
    if (!value)
        return 0;
    const QByteArray json = json_text::compact(*value);
    (void)json_text::toText(*value);
    const auto reread = json_text::parseValue(json);
    FUZZ_CHECK(reread.has_value());
    const QByteArray expected = json_text::compact(*reread);

    const auto request = portal_scrambler::decodeRequest(codec.customEncode(QString::fromUtf8(json)));
    FUZZ_CHECK(request.has_value());
    FUZZ_CHECK(json_text::compact(*request) == expected);
    const auto answer = codec.customDecode(portal_scrambler::encodeAnswer(json));
    FUZZ_CHECK(answer.has_value());
    FUZZ_CHECK(json_text::compact(*answer) == expected);
    readAnswer(answer);
    return 0;
}
