#include "xmltv_time.h"

#include <QDate>

namespace {

bool digits(QByteArrayView text, qsizetype from, qsizetype count, int &value)
{
    if (from + count > text.size())
        return false;
    value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

std::optional<int> zoneSeconds(QByteArrayView zone)
{
    if (zone.isEmpty() || zone == "Z" || zone == "UTC" || zone == "GMT")
        return 0;
    if (zone[0] != '+' && zone[0] != '-')
        return std::nullopt;
    const int sign = zone[0] == '-' ? -1 : 1;
    QByteArray compact = zone.sliced(1).toByteArray();
    compact.replace(":", "");
    int hours = 0, minutes = 0;
    if (compact.size() == 4) {
        if (!digits(compact, 0, 2, hours) || !digits(compact, 2, 2, minutes))
            return std::nullopt;
    } else if (compact.size() == 2) {
        if (!digits(compact, 0, 2, hours))
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (hours > 14 || minutes > 59)
        return std::nullopt;
    return sign * (hours * 3600 + minutes * 60);
}

} // namespace

std::optional<qint64> parseXmltvTime(QByteArrayView text)
{
    text = text.trimmed();
    qsizetype end = 0;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    if (end != 12 && end != 14)
        return std::nullopt;
    int year, month, day, hour, minute, second = 0;
    if (!digits(text, 0, 4, year) || !digits(text, 4, 2, month) || !digits(text, 6, 2, day) ||
        !digits(text, 8, 2, hour) || !digits(text, 10, 2, minute) ||
        (end == 14 && !digits(text, 12, 2, second)))
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    const std::optional<int> zone = zoneSeconds(text.sliced(end).trimmed());
    if (!zone)
        return std::nullopt;
    const qint64 days = date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
    return days * 86400 + hour * 3600 + minute * 60 + second - *zone;
}
