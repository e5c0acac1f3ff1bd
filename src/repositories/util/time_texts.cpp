/*
 * Reads the clock format from storage and formats played time as zero-padded fields.
 */
#include "repositories/util/time_texts.h"

#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"

QString TimeTexts::getTimeFormat() const
{
    // Only the exact text "24-hour" selects it; an empty or any other value gives the 12-hour
    // form.
    return m_storage.getCoreData(store_keys::timeFormat) == QLatin1String("24-hour")
               ? QStringLiteral("HH:mm")
               : QStringLiteral("hh:mm a");
}

QString TimeTexts::getTimeStrFromSeconds(qint64 seconds)
{
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    QString text;
    if (seconds >= 3600)
        text = two(seconds / 3600) + QStringLiteral(" : ");
    // For 3725: 3725/3600 = 1, then 125/60 = 2 and 125%60 = 5, giving "01 : 02 : 05".
    return text + two(seconds % 3600 / 60) + QStringLiteral(" : ") + two(seconds % 60);
}
