#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The one reader and writer of the texts the user's marks are stored as:
//  - comma lists of ids (favourites, watched, locked categories);
//  - resume entries "<key>-<fraction with two decimals>", the key being an id or an episode's resume key;
//  - an episode's keys: "<series id>-<episode id>" in favourites and watched, "<series id>:<episode id>"
//    in resume entries.
// Every form is read exactly as earlier versions wrote it.
namespace mark_codec {

// A "," or a backslash inside an id is written with a backslash before it, so an id may hold a comma; a list
// of ids without either character is written exactly as plain joining would.
QString joinList(const QStringList &ids);
QStringList splitList(const QString &text); // "" gives the empty list

struct ResumeEntry {
    QString key;
    double fraction = 0;
    bool operator==(const ResumeEntry &) const = default;
};

QString resumeText(const QString &key, double fraction);
// The key is the text before the first "-", the fraction the number after the last one. None for an entry
// without a "-", with an empty key or with a fraction that is not a finite number.
std::optional<ResumeEntry> readResume(const QString &entry);
// The fraction of each key; where a key has several entries, the first one counts. Malformed entries are
// left out.
QHash<QString, double> progressIndex(const QStringList &entries);
// `entries` with `key`'s first entry taken out and the new one put at the front.
QStringList withResume(QStringList entries, const QString &key, double fraction);
// `entries` without any entry of `key` (an older duplicate would otherwise count in its place).
QStringList withoutResume(QStringList entries, const QString &key);

// One episode of one series, and the two texts it is stored under.
struct EpisodeKey {
    QString seriesId;
    QString episodeId;

    QString markText() const { return seriesId + QLatin1Char('-') + episodeId; }
    QString resumeText() const { return seriesId + QLatin1Char(':') + episodeId; }
    // The series is the text before the first separator, the episode the text after the last one.
    static EpisodeKey fromMarkText(const QString &text);
    static EpisodeKey fromResumeText(const QString &text);
    bool operator==(const EpisodeKey &) const = default;
};

} // namespace mark_codec
