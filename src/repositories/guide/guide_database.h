#pragma once

#include "guide_programme.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QString>

#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// What a source answered last time, sent back so that an unchanged guide is not fetched again.
struct GuideValidators {
    QString etag;
    QString lastModified;
    bool operator==(const GuideValidators &) const = default;
};

// The programme on air and the one after it.
struct GuideNowNext {
    std::optional<GuideProgramme> now;
    std::optional<GuideProgramme> next;
};

// One playlist's saved guide: an SQLite file in the cache folder, indexed by channel and start. The guide is
// replaced as a whole in one transaction, so a failed import leaves the previous one as it was. Several
// connections (the screens' and an import's, on different threads) may use one file at once.
class GuideDatabase {
public:
    // The file of the playlist called `playlistName` under `cacheFolder`.
    static QString fileFor(const QString &cacheFolder, const QString &playlistName);
    // Opens or creates the file; a file that is not a guide database (damaged) is made anew, since it
    // holds nothing that cannot be fetched again. Null with `error` set when the folder cannot be written.
    static std::unique_ptr<GuideDatabase> open(const QString &path, QString *error = nullptr);
    // Removes a playlist's guide and the files SQLite keeps beside it.
    static bool remove(const QString &path);

    ~GuideDatabase();
    GuideDatabase(const GuideDatabase &) = delete;
    GuideDatabase &operator=(const GuideDatabase &) = delete;

    // A replacement of the whole guide: programmes are added, and only commit() makes them the guide.
    // Dropping the writer without commit() keeps the guide that was there.
    class Writer {
    public:
        ~Writer();
        bool add(const GuideProgramme &programme);
        // What the sources answered, saved with the guide.
        void setValidators(const QString &source, const GuideValidators &validators);
        bool commit();
        const QString &error() const { return m_error; }

    private:
        friend class GuideDatabase;
        explicit Writer(GuideDatabase &database) : m_db(database) {}
        GuideDatabase &m_db;
        sqlite3_stmt *m_insert = nullptr;
        bool m_open = false;
        QString m_error;
    };
    std::unique_ptr<Writer> beginReplace(QString *error = nullptr);

    // The programmes of a channel that overlap [from, to), by start.
    QList<GuideProgramme> programmes(const QString &channelId, qint64 from, qint64 to);
    // The programmes of several channels that overlap [from, to), by channel and start, in one query;
    // without their descriptions, which a grid of titles does not show.
    QHash<QString, QList<GuideProgramme>> titlesOf(const QStringList &channelIds, qint64 from, qint64 to);
    GuideNowNext nowNext(const QString &channelId, qint64 now);
    qint64 programmeCount();

    GuideValidators validators(const QString &source);
    // When the source was last found unchanged or imported (seconds since the epoch), 0 when never.
    qint64 checkedAt(const QString &source);
    void setCheckedAt(const QString &source, qint64 when);
    // The guide shift (hours) the saved programmes were imported with; 0 for a guide saved without one.
    double shiftHours();
    void setShiftHours(double hours);

private:
    GuideDatabase() = default;
    bool exec(const char *sql);
    sqlite3_stmt *prepare(const char *sql);
    static QString sourceKey(const QString &source);
    QString lastError() const;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_range = nullptr;
    sqlite3_stmt *m_onAir = nullptr;
    sqlite3_stmt *m_after = nullptr;
};
