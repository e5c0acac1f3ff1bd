#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The continue-watching lists hold entries "<id>-...-<progress>" (the id holds no dash).
namespace resume_entries {

// The progress of each id; where an id has several entries, the first one counts.
inline QHash<QString, double> progressIndex(const QStringList &entries)
{
    QHash<QString, double> index;
    for (const QString &entry : entries) {
        const qsizetype dash = entry.indexOf(QLatin1Char('-'));
        if (dash < 0)
            continue;
        const QString key = entry.left(dash);
        if (!index.contains(key))
            index.insert(key, entry.mid(entry.lastIndexOf(QLatin1Char('-')) + 1).toDouble());
    }
    return index;
}

} // namespace resume_entries
