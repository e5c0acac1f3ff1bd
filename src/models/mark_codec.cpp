/*
 * Encodes the text forms of user marks: comma-joined id lists with backslash escapes, resume
 * entries of a key and a fraction, and episode keys. progressIndex keeps the first entry per key,
 * and withResume puts the newest entry first.
 */
#include "models/mark_codec.h"

#include <cmath>

namespace mark_codec {

QString joinList(const QStringList &ids)
{
    QString out;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        const QString &id = ids.at(i);
        // Ids with no comma or backslash are copied whole; others get a backslash before each of
        // those characters, so "a,b" and "c" join to a\,b,c.
        if (!id.contains(QLatin1Char(',')) && !id.contains(QLatin1Char('\\'))) {
            out += id;
            continue;
        }
        for (const QChar c : id) {
            if (c == QLatin1Char(',') || c == QLatin1Char('\\'))
                out += QLatin1Char('\\');
            out += c;
        }
    }
    return out;
}

QStringList splitList(const QString &text)
{
    // An empty text gives no ids, so a list holding one empty id comes back empty after a join and
    // split.
    if (text.isEmpty())
        return {};
    QStringList out;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A backslash before anything but "," or itself was written by an older version: kept as it is.
        if (c == QLatin1Char('\\') && i + 1 < text.size() &&
            (text.at(i + 1) == QLatin1Char(',') || text.at(i + 1) == QLatin1Char('\\'))) {
            current += text.at(++i);
        } else if (c == QLatin1Char(',')) {
            out.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    out.append(current);
    return out;
}

QString resumeText(const QString &key, double fraction)
{
    return key + QLatin1Char('-') + QString::number(fraction, 'f', 2);
}

std::optional<ResumeEntry> readResume(const QString &entry)
{
    const qsizetype dash = entry.indexOf(QLatin1Char('-'));
    if (dash <= 0)
        return std::nullopt;
    bool ok = false;
    // The key ends at the first dash and the fraction starts after the last one: s-1-0.25 gives
    // key s and 0.25.
    const double fraction = QStringView(entry).mid(entry.lastIndexOf(QLatin1Char('-')) + 1).toDouble(&ok);
    if (!ok || !std::isfinite(fraction))
        return std::nullopt;
    return ResumeEntry{entry.left(dash), fraction};
}

QHash<QString, double> progressIndex(const QStringList &entries)
{
    QHash<QString, double> index;
    for (const QString &text : entries) {
        const std::optional<ResumeEntry> entry = readResume(text);
        if (entry && !index.contains(entry->key))
            index.insert(entry->key, entry->fraction);
    }
    return index;
}

QStringList withResume(QStringList entries, const QString &key, double fraction)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Only the first entry whose text before the first dash equals the key is removed before
        // the new one goes to the front.
        if (entries[i].section(QLatin1Char('-'), 0, 0) == key) {
            entries.removeAt(i);
            break;
        }
    }
    entries.prepend(resumeText(key, fraction));
    return entries;
}

QStringList withoutResume(QStringList entries, const QString &key)
{
    entries.removeIf([&key](const QString &entry) { return entry.section(QLatin1Char('-'), 0, 0) == key; });
    return entries;
}

namespace {

EpisodeKey split(const QString &text, QChar separator)
{
    // The parts are the text before the first separator and the text after the last one; with no
    // separator, both are the whole text.
    return {text.section(separator, 0, 0), text.section(separator, -1)};
}

} // namespace

EpisodeKey EpisodeKey::fromMarkText(const QString &text)
{
    return split(text, QLatin1Char('-'));
}

EpisodeKey EpisodeKey::fromResumeText(const QString &text)
{
    return split(text, QLatin1Char(':'));
}

} // namespace mark_codec
