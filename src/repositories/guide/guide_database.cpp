/*
 * Keeps a playlist's saved guide in one SQLite file: programmes, the HTTP validators and check
 * time of each source, and the shift the guide was built with. Reads go through three statements
 * prepared at connect and reused on every call. A new guide is never written into the live file: a
 * Writer fills a sibling "-import" file inside one transaction with journaling off, indexes it and
 * drops repeated starts at finish, syncs it to disk, and commit renames it over the old file,
 * closing and reopening the owning connection around the rename. The order is beginReplace, add,
 * setValidators and setShiftHours, then commit; a Writer destroyed before finishing deletes its
 * file.
 */
#include "guide_database.h"

#include "repositories/storage/store_name.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// IF NOT EXISTS lets connect run the same script on an existing guide. sources is keyed by
// sourceKey's digest, and meta holds the single 'shift' row setShiftHours writes.
constexpr const char *kTables = R"sql(
CREATE TABLE IF NOT EXISTS programmes (
    channel TEXT NOT NULL,
    start INTEGER NOT NULL,
    stop INTEGER NOT NULL,
    title TEXT NOT NULL,
    description TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS sources (
    key TEXT PRIMARY KEY,
    etag TEXT NOT NULL DEFAULT '',
    last_modified TEXT NOT NULL DEFAULT '',
    checked_at INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
)sql";
// One programme per channel and start; the writer keeps it so (an index made unique would have to be there
// while the rows go in, which costs a bulk import a third of its writing).
constexpr const char *kIndex =
    "CREATE INDEX IF NOT EXISTS programmes_by_channel_start ON programmes (channel, start)";

// The file a new guide is built in, beside the one it replaces.
QString replacementOf(const QString &path)
{
    // Example: a guide at folder/guide/name.sqlite is built as folder/guide/name.sqlite-import;
    // remove, discardReplacement and putInPlace all rely on this one name.
    return path + QStringLiteral("-import");
}

bool exec(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Every suffix is tried even after a failure; a file that does not exist counts as removed, and
// the result is false if any existing one could not be deleted.
bool removeWithSuffixes(const QString &path, std::initializer_list<const char *> suffixes)
{
    bool ok = true;
    for (const char *suffix : suffixes) {
        const QString file = path + QLatin1String(suffix);
        if (QFile::exists(file))
            ok = QFile::remove(file) && ok;
    }
    return ok;
}

QString text(sqlite3_stmt *statement, int column)
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    // Reads the column by its byte length rather than up to a terminating NUL.
    return QString::fromUtf8(bytes, sqlite3_column_bytes(statement, column));
}

void bindText(sqlite3_stmt *statement, int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, because the UTF-8 buffer is destroyed when this
    // function returns.
    sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

GuideProgramme programmeAt(sqlite3_stmt *statement, const QString &channelId)
{
    // The column order start, stop, title, description matches the SELECTs behind m_range, m_onAir
    // and m_after.
    return GuideProgramme{channelId, sqlite3_column_int64(statement, 0), sqlite3_column_int64(statement, 1),
                          text(statement, 2), text(statement, 3)};
}

} // namespace

QString GuideDatabase::fileFor(const QString &cacheFolder, const QString &playlistName)
{
    return cacheFolder + QStringLiteral("/guide/") + store_name::fileBaseName(playlistName) +
           QStringLiteral(".sqlite");
}

std::unique_ptr<GuideDatabase> GuideDatabase::open(const QString &path, QString *error)
{
    // The guide folder may not exist yet on a first run.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // At most two tries: a file SQLite reports as not a database or corrupt is deleted, together
    // with its side files and any half-built replacement, and opened afresh once; any other
    // failure, or a second one, is reported.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::unique_ptr<GuideDatabase> db(new GuideDatabase);
        const bool opened = db->connect(path);
        if (opened)
            return db;
        // Without a handle no SQLite message is available, so the generic cannot-open text is used
        // instead.
        const int code = db->m_db ? sqlite3_errcode(db->m_db) : SQLITE_CANTOPEN;
        const QString reason = db->m_db ? db->lastError() : QString::fromUtf8(sqlite3_errstr(code));
        // Destroying the object closes the handle before the file is deleted.
        db.reset();
        if (attempt == 0 && (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) && remove(path))
            continue;
        if (error)
            *error = QStringLiteral("cannot open the guide database: %1").arg(reason);
        return nullptr;
    }
    return nullptr;
}

bool GuideDatabase::connect(const QString &path)
{
    m_path = path;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
        return false;
    // A file locked by another connection is waited on for up to ten seconds instead of failing at
    // once.
    sqlite3_busy_timeout(m_db, 10000);
    // The journal mode is left as the file has it: a guide is replaced by renaming, never written in place
    // beyond a few small rows, so a rollback journal serves.
    if (!exec("PRAGMA synchronous=NORMAL") || !exec(kTables) || !exec(kIndex))
        return false;
    // ?2 is from and ?3 is to: the rows overlapping [from, to) that started at most a day before
    // from.
    m_range = prepare("SELECT start, stop, title, description FROM programmes "
                      "WHERE channel = ?1 AND start < ?3 AND start >= ?2 - 86400 "
                      "AND stop > ?2 ORDER BY start");
    // The last programme started at or before now; nowNext still checks that it has not ended.
    m_onAir = prepare("SELECT start, stop, title, description FROM programmes "
                      "WHERE channel = ?1 AND start <= ?2 ORDER BY start DESC LIMIT 1");
    m_after = prepare("SELECT start, stop, title, description FROM programmes "
                      "WHERE channel = ?1 AND start > ?2 ORDER BY start LIMIT 1");
    return m_range && m_onAir && m_after;
}

void GuideDatabase::disconnect()
{
    for (sqlite3_stmt *statement : {m_range, m_onAir, m_after})
        sqlite3_finalize(statement);
    // Nulled pointers make a second call, such as the destructor after a failed reconnect in
    // commit, finalize and close nothing.
    m_range = m_onAir = m_after = nullptr;
    sqlite3_close(m_db);
    m_db = nullptr;
}

bool GuideDatabase::remove(const QString &path)
{
    discardReplacement(path);
    // True only when the guide, its three SQLite side files and any replacement are all gone.
    return removeWithSuffixes(path, {"", "-wal", "-shm", "-journal"}) && !QFile::exists(replacementOf(path));
}

GuideDatabase::~GuideDatabase()
{
    disconnect();
}

QString GuideDatabase::lastError() const
{
    return QString::fromUtf8(sqlite3_errmsg(m_db));
}

bool GuideDatabase::exec(const char *sql)
{
    return ::exec(m_db, sql);
}

sqlite3_stmt *GuideDatabase::prepare(const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return nullptr;
    return statement;
}

QString GuideDatabase::sourceKey(const QString &source)
{
    // Any source address becomes a fixed 64-character hex key of the SHA-256 of its UTF-8 text.
    return QString::fromLatin1(QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Sha256).toHex());
}

std::unique_ptr<GuideDatabase::Writer> GuideDatabase::beginReplace(QString *error)
{
    // Only this overload sets m_owner, so commit closes and reopens this connection around the
    // rename; a writer from the static overload leaves any open connection alone.
    std::unique_ptr<Writer> writer = beginReplace(m_path, error);
    if (writer)
        writer->m_owner = this;
    return writer;
}

std::unique_ptr<GuideDatabase::Writer> GuideDatabase::beginReplace(const QString &path, QString *error)
{
    std::unique_ptr<Writer> writer(new Writer(path, nullptr));
    const QString file = replacementOf(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A file of its own that nobody reads until it is whole needs neither a journal nor syncing: should
    // the program stop meanwhile, the next import starts it again from nothing.
    discardReplacement(path);
    // The exists check fails the start when a leftover replacement could not be deleted, rather
    // than adding rows to it. BEGIN opens the single transaction that finish commits.
    const bool ready =
        !QFile::exists(file) &&
        sqlite3_open_v2(QFile::encodeName(file).constData(), &writer->m_file,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
        ::exec(writer->m_file, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; "
                               "PRAGMA locking_mode=EXCLUSIVE; PRAGMA cache_size=-16384") &&
        ::exec(writer->m_file, kTables) && ::exec(writer->m_file, "BEGIN") &&
        sqlite3_prepare_v2(writer->m_file,
                           "INSERT INTO programmes (channel, start, stop, title, description) "
                           "VALUES (?1, ?2, ?3, ?4, ?5)",
                           -1, &writer->m_insert, nullptr) == SQLITE_OK;
    if (!ready) {
        // The returned null pointer destroys the writer, whose destructor deletes the replacement
        // file again.
        writer->fail("cannot write the guide database");
        if (error)
            *error = writer->error();
        return nullptr;
    }
    return writer;
}

void GuideDatabase::discardReplacement(const QString &path)
{
    // Used before a build, after a failed rename and when a writer is dropped unfinished.
    removeWithSuffixes(replacementOf(path), {"", "-journal"});
}

bool GuideDatabase::putInPlace(const QString &path, QString *error)
{
    const QString file = replacementOf(path);
    QString why;
    // Checked in order, the first failure giving the reason: the replacement must exist, the old
    // guide's side files must be gone before the rename, and rename() then replaces the old guide,
    // if any, in one step.
    if (!QFile::exists(file))
        why = QStringLiteral("it is gone");
    // What SQLite keeps beside the old guide would be read as part of the new one.
    else if (!removeWithSuffixes(path, {"-wal", "-shm", "-journal"}))
        why = QStringLiteral("the old guide's journal cannot be removed");
    else if (::rename(QFile::encodeName(file).constData(), QFile::encodeName(path).constData()) != 0)
        why = QString::fromLocal8Bit(std::strerror(errno));
    if (why.isEmpty())
        return true;
    if (error)
        *error = QStringLiteral("cannot put the new guide in place: %1").arg(why);
    return false;
}

bool GuideDatabase::Writer::fail(const char *what)
{
    // Returns false so callers can return fail(...) directly; the SQLite message is that of the
    // writer's own handle.
    m_error = QStringLiteral("%1: %2")
                  .arg(QLatin1String(what),
                       m_file ? QString::fromUtf8(sqlite3_errmsg(m_file)) : QStringLiteral("the file cannot be made"));
    return false;
}

GuideDatabase::Writer::~Writer()
{
    // Both calls accept null, so a writer whose open failed, or whose finish already closed its
    // handle, is torn down the same way.
    sqlite3_finalize(m_insert);
    sqlite3_close(m_file);
    if (!m_finished)
        discardReplacement(m_path);
}

bool GuideDatabase::Writer::add(const GuideProgramme &programme)
{
    const QByteArray channel = programme.channelId.toUtf8();
    const QByteArray title = programme.title.toUtf8();
    const QByteArray description = programme.description.toUtf8();
    // The texts outlive the step, so SQLite need not copy them.
    sqlite3_bind_text(m_insert, 1, channel.constData(), int(channel.size()), SQLITE_STATIC);
    sqlite3_bind_int64(m_insert, 2, programme.start);
    sqlite3_bind_int64(m_insert, 3, programme.stop);
    sqlite3_bind_text(m_insert, 4, title.constData(), int(title.size()), SQLITE_STATIC);
    sqlite3_bind_text(m_insert, 5, description.constData(), int(description.size()), SQLITE_STATIC);
    // Resetting after each step leaves the statement ready for the next add, whose bindings
    // replace these.
    const int status = sqlite3_step(m_insert);
    sqlite3_reset(m_insert);
    // error() then holds SQLite's reason; rows added before stay in the open transaction.
    if (status != SQLITE_DONE)
        return fail("cannot write the guide database");
    return true;
}

void GuideDatabase::Writer::setValidators(const QString &source, const GuideValidators &validators)
{
    sqlite3_stmt *statement = nullptr;
    // checked_at takes SQLite's clock in seconds since the epoch; a source already present has
    // only its validators and time replaced.
    sqlite3_prepare_v2(m_file,
                       "INSERT INTO sources (key, etag, last_modified, checked_at) VALUES (?1, ?2, ?3, "
                       "strftime('%s','now')) "
                       "ON CONFLICT (key) DO UPDATE SET etag = ?2, last_modified = ?3, "
                       "checked_at = strftime('%s','now')",
                       -1, &statement, nullptr);
    bindText(statement, 1, sourceKey(source));
    bindText(statement, 2, validators.etag);
    bindText(statement, 3, validators.lastModified);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
}

void GuideDatabase::Writer::setShiftHours(double hours)
{
    sqlite3_stmt *statement = nullptr;
    // INSERT OR REPLACE keeps one 'shift' row; shiftHours reads it back and gives 0 when it is
    // absent.
    sqlite3_prepare_v2(m_file, "INSERT OR REPLACE INTO meta (key, value) VALUES ('shift', ?1)", -1, &statement,
                       nullptr);
    sqlite3_bind_double(statement, 1, hours);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
}

bool GuideDatabase::Writer::finish()
{
    // A second finish, or one after the file could not be made, fails without touching anything.
    if (m_finished || !m_file)
        return false;
    // The insert statement must be finalized before sqlite3_close can succeed on the handle.
    sqlite3_finalize(m_insert);
    m_insert = nullptr;
    // Indexed once the rows are in: sorting them once is cheaper than keeping an index in order meanwhile.
    if (!::exec(m_file, kIndex) || !dropRepeats() || !::exec(m_file, "COMMIT"))
        return fail("cannot write the guide database");
    if (sqlite3_close(m_file) != SQLITE_OK)
        return fail("cannot close the guide database");
    m_file = nullptr;
    // Written out here, on the import's thread: a rename over the old guide would otherwise make the file
    // system write the whole file during the rename, on the thread that reads the guide; and a crash just
    // after the rename could leave an empty guide.
    const int fd = ::open(QFile::encodeName(replacementOf(m_path)).constData(), O_RDONLY | O_CLOEXEC);
    const bool flushed = fd >= 0 && ::fdatasync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!flushed) {
        // errno comes from whichever of open and fdatasync failed.
        m_error = QStringLiteral("cannot write the guide database: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_finished = true;
    return true;
}

bool GuideDatabase::Writer::dropRepeats()
{
    // A channel's programme at a start given twice (two sources, or one file that repeats itself) is kept
    // as read first. The index lists rows of one channel and start together, the earliest row first.
    std::vector<sqlite3_int64> repeats;
    sqlite3_stmt *scan = nullptr;
    if (sqlite3_prepare_v2(m_file, "SELECT rowid, channel, start FROM programmes ORDER BY channel, start, rowid",
                           -1, &scan, nullptr) != SQLITE_OK)
        return false;
    QByteArray channel;
    sqlite3_int64 start = 0;
    int status;
    while ((status = sqlite3_step(scan)) == SQLITE_ROW) {
        // The channel is compared as the raw UTF-8 bytes add bound, and copied only when it
        // changes.
        const auto *text = static_cast<const char *>(sqlite3_column_blob(scan, 1));
        const QByteArrayView current(text, sqlite3_column_bytes(scan, 1));
        const sqlite3_int64 currentStart = sqlite3_column_int64(scan, 2);
        // Trace: rows (A,100), (A,100), (A,200), (B,100) list only the second (A,100). A new
        // channel resets the comparison, so the same start on another channel is never a repeat.
        if (current != channel) {
            channel = current.toByteArray();
        } else if (currentStart == start) {
            repeats.push_back(sqlite3_column_int64(scan, 0));
            continue;
        }
        start = currentStart;
    }
    sqlite3_finalize(scan);
    // A scan that ends in an error deletes nothing.
    if (status != SQLITE_DONE)
        return false;
    if (repeats.empty())
        return true;
    sqlite3_stmt *drop = nullptr;
    if (sqlite3_prepare_v2(m_file, "DELETE FROM programmes WHERE rowid = ?1", -1, &drop, nullptr) != SQLITE_OK)
        return false;
    // The loop stops at the first failed delete; the status returned then makes finish fail before
    // COMMIT.
    for (const sqlite3_int64 rowid : repeats) {
        sqlite3_bind_int64(drop, 1, rowid);
        status = sqlite3_step(drop);
        sqlite3_reset(drop);
        if (status != SQLITE_DONE)
            break;
    }
    sqlite3_finalize(drop);
    return status == SQLITE_DONE;
}

bool GuideDatabase::Writer::commit()
{
    if (!finish())
        return false;
    // The connection is closed before the rename so no open handle or prepared statement still
    // refers to the old file.
    if (m_owner)
        m_owner->disconnect();
    const bool placed = putInPlace(m_path, &m_error);
    // finish already marked the writer finished, so the destructor would not delete the built
    // file; it is deleted here.
    if (!placed)
        discardReplacement(m_path);
    // The owner reconnects whether or not the rename worked, to the new guide or the old one; a
    // reopen failure is reported only after a successful placing, otherwise the placing error in
    // m_error stands.
    if (m_owner && !m_owner->connect(m_path) && placed)
        return fail("cannot open the guide database");
    return placed;
}

QList<GuideProgramme> GuideDatabase::programmes(const QString &channelId, qint64 from, qint64 to)
{
    // Programmes are taken to last at most a day: the start bound keeps the index range short.
    QList<GuideProgramme> out;
    // The shared m_range is rebound on every call, so calls on one GuideDatabase must not overlap.
    // Example: with from = 1000000, only starts from 913600 on are looked at, so a longer
    // programme still running at from is missed.
    bindText(m_range, 1, channelId);
    sqlite3_bind_int64(m_range, 2, from);
    sqlite3_bind_int64(m_range, 3, to);
    while (sqlite3_step(m_range) == SQLITE_ROW)
        out.append(programmeAt(m_range, channelId));
    // Resetting ends the read and lets the next call bind the statement again.
    sqlite3_reset(m_range);
    return out;
}

GuideNowNext GuideDatabase::nowNext(const QString &channelId, qint64 now)
{
    GuideNowNext out;
    bindText(m_onAir, 1, channelId);
    sqlite3_bind_int64(m_onAir, 2, now);
    if (sqlite3_step(m_onAir) == SQLITE_ROW) {
        GuideProgramme candidate = programmeAt(m_onAir, channelId);
        // Example: at now = 1000, a last programme from 900 to 950 leaves now empty, a gap in the
        // guide.
        if (candidate.stop > now)
            out.now = std::move(candidate);
    }
    sqlite3_reset(m_onAir);
    bindText(m_after, 1, channelId);
    sqlite3_bind_int64(m_after, 2, now);
    // next is the first start strictly after now, found apart from now, so after a gap it may
    // begin well after now's stop.
    if (sqlite3_step(m_after) == SQLITE_ROW)
        out.next = programmeAt(m_after, channelId);
    sqlite3_reset(m_after);
    return out;
}

qint64 GuideDatabase::programmeCount()
{
    // Prepared for each call rather than kept; a failed prepare counts as 0.
    sqlite3_stmt *statement = prepare("SELECT count(*) FROM programmes");
    const qint64 count =
        statement && sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    sqlite3_finalize(statement);
    return count;
}

GuideValidators GuideDatabase::validators(const QString &source)
{
    GuideValidators out;
    sqlite3_stmt *statement = prepare("SELECT etag, last_modified FROM sources WHERE key = ?1");
    bindText(statement, 1, sourceKey(source));
    // An unknown source leaves out default-constructed.
    if (sqlite3_step(statement) == SQLITE_ROW)
        out = GuideValidators{text(statement, 0), text(statement, 1)};
    sqlite3_finalize(statement);
    return out;
}

qint64 GuideDatabase::checkedAt(const QString &source)
{
    sqlite3_stmt *statement = prepare("SELECT checked_at FROM sources WHERE key = ?1");
    bindText(statement, 1, sourceKey(source));
    // 0 when the source has never been checked.
    const qint64 when = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    sqlite3_finalize(statement);
    return when;
}

void GuideDatabase::setCheckedAt(const QString &source, qint64 when)
{
    // Written to the live guide, not to a replacement: an existing row keeps its validators and
    // only its time changes, while a new row gets empty validators from the table defaults.
    sqlite3_stmt *statement = prepare("INSERT INTO sources (key, checked_at) VALUES (?1, ?2) "
                                      "ON CONFLICT (key) DO UPDATE SET checked_at = ?2");
    bindText(statement, 1, sourceKey(source));
    sqlite3_bind_int64(statement, 2, when);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
}

double GuideDatabase::shiftHours()
{
    sqlite3_stmt *statement = prepare("SELECT value FROM meta WHERE key = 'shift'");
    // 0 when the guide holds no shift row.
    const double hours = statement && sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_double(statement, 0) : 0;
    sqlite3_finalize(statement);
    return hours;
}

QHash<QString, QList<GuideProgramme>> GuideDatabase::titlesOf(const QStringList &channelIds, qint64 from, qint64 to)
{
    QHash<QString, QList<GuideProgramme>> out;
    if (channelIds.isEmpty())
        return out;
    // The channels go in as one JSON array, so one statement serves any number of them.
    QJsonArray ids;
    for (const QString &id : channelIds)
        ids.append(id);
    // The same window as programmes(), over every channel at once; json_each needs the JSON
    // functions of the linked SQLite. Descriptions are not read, so each entry's description stays
    // empty.
    sqlite3_stmt *statement = prepare("SELECT channel, start, stop, title FROM programmes "
                                      "WHERE channel IN (SELECT value FROM json_each(?1)) AND start < ?3 "
                                      "AND start >= ?2 - 86400 AND stop > ?2 ORDER BY channel, start");
    if (!statement)
        return out;
    // Compact JSON, such as ["a","b"], bound as a single text parameter.
    bindText(statement, 1, QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact)));
    sqlite3_bind_int64(statement, 2, from);
    sqlite3_bind_int64(statement, 3, to);
    QString channel;
    QList<GuideProgramme> *list = nullptr;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const QString id = text(statement, 0);
        // Rows come grouped by channel, so out[id] is looked up once per group; the pointer stays
        // valid because out gains no other key until the group ends. A channel without rows gets
        // no entry.
        if (!list || id != channel) {
            channel = id;
            list = &out[id];
        }
        list->append(GuideProgramme{channel, sqlite3_column_int64(statement, 1), sqlite3_column_int64(statement, 2),
                                    text(statement, 3), {}});
    }
    sqlite3_finalize(statement);
    return out;
}
