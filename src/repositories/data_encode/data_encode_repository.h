#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// The scrambled envelope of the device portal protocol. Requests carry two marker characters at the start,
// answers at the end; both sides share one order of the 62 letters and digits.
class DataEncodeRepository {
public:
    DataEncodeRepository() = default;

    static const QString &alphabet();

    // Base64 of the UTF-8 text with a random run of filler characters inserted, markers first.
    QString customEncode(const QString &text) const;
    // Reads an answer (markers last). Anything unreadable gives nothing.
    std::optional<QJsonValue> customDecode(const QString &scrambled) const;
    QString randomString(int count) const;
};
