/*
 * Reads and writes the chosen subtitle size in the core store, clamping what it reads and
 * formatting what it writes.
 */
#include "repositories/player/subtitle_size.h"

#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"

#include <algorithm>
#include <cmath>

double SubtitleSize::get() const
{
    bool ok = false;
    const double size = m_storage.getCoreData(store_keys::subtitleSize).toDouble(&ok);
    return ok && std::isfinite(size) ? std::clamp(size, min, max) : 20.0;
}

void SubtitleSize::save(double size)
{
    m_storage.saveCoreData(store_keys::subtitleSize, storedText(size));
}

QString SubtitleSize::storedText(double size)
{
    QString text = QString::number(size, 'g', 15);
    // Example: 21 prints "21" and becomes "21.0". Values such as 21.5, or exponent forms such as
    // "1e+20", are left as they are.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}
