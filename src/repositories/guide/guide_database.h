#pragma once

#include "guide_programme.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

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

// One playlist's saved guide: an SQLite file in the cache folder, indexed by channel and start. A new guide
// is built whole in a file of its own beside the saved one and then renamed over it, so a failed or
// interrupted import leaves the previous guide as it was. Connections to the old file go on reading the old
// guide until they are opened again.
class GuideDatabase {
public:
    // The file of the playlist called `playlistName` under `cacheFolder`.
    static QString fileFor(const QString &cacheFolder, const QString &playlistName);
    // Opens or creates the file; a file that is not a guide database (damaged) is made anew, since it
    // holds nothing that cannot be fetched again. Null with `error` set when the folder cannot be written.
    static std::unique_ptr<GuideDatabase> open(const QString &path, QString *error = nullptr);
    // Removes a playlist's guide, the files SQLite keeps beside it and any replacement under way or left over.
    static bool remove(const QString &path);

    ~GuideDatabase();
    GuideDatabase(const GuideDatabase &) = delete;
    GuideDatabase &operator=(const GuideDatabase &) = delete;

    // A replacement of the whole guide, built beside it: programmes are added, and only commit() (or
    // finish() and then putInPlace()) makes them the guide. Dropping the writer before that removes what it
    // wrote and keeps the guide that was there.
    class Writer {
    public:
        ~Writer();
        Writer(const Writer &) = delete;
        Writer &operator=(const Writer &) = delete;
        bool add(const GuideProgramme &programme);
        // What the sources answered, saved with the guide.
        void setValidators(const QString &source, const GuideValidators &validators);
        // The guide shift the programmes were read with.
        void setShiftHours(double hours);
        // Indexes and closes the new file; putInPlace() then makes it the guide.
        bool finish();
        // finish() and putInPlace(); the database the writer was begun on reads the new guide.
        bool commit();
        const QString &error() const { return m_error; }

    private:
        friend class GuideDatabase;
        Writer(QString path, GuideDatabase *owner) : m_path(std::move(path)), m_owner(owner) {}
        bool fail(const char *what);
        bool dropRepeats();
        QString m_path; // of the guide it replaces
        GuideDatabase *m_owner;
        sqlite3 *m_file = nullptr;
        sqlite3_stmt *m_insert = nullptr;
        bool m_finished = false;
        QString m_error;
    };
    // Begins a new guide for the file at `path`; a replacement left over by an import that was interrupted
    // is removed first.
    static std::unique_ptr<Writer> beginReplace(const QString &path, QString *error = nullptr);
    // The same for this database's file; its commit() reopens this connection on the new guide.
    std::unique_ptr<Writer> beginReplace(QString *error = nullptr);
    // Removes a replacement of the guide at `path` that an import stopped by force left behind.
    static void discardReplacement(const QString &path);
    // Renames a finished replacement over the guide at `path`. Meant for the thread whose connections read
    // the guide, after it has closed them: they would go on reading the old one.
    static bool putInPlace(const QString &path, QString *error = nullptr);

    // The key a source's answers are saved under: addresses may carry an account's credentials, so only a
    // digest of them is written down.
    static QString sourceKey(const QString &source);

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

private:
    GuideDatabase() = default;
    bool connect(const QString &path);
    void disconnect();
    bool exec(const char *sql);
    sqlite3_stmt *prepare(const char *sql);
    QString lastError() const;

    QString m_path;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_range = nullptr;
    sqlite3_stmt *m_onAir = nullptr;
    sqlite3_stmt *m_after = nullptr;
};
