#include "guide_database.h"

#include "repositories/storage/store_name.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <sqlite3.h>

namespace {

constexpr const char *kSchema = R"sql(
CREATE TABLE IF NOT EXISTS programmes (
    channel TEXT NOT NULL,
    start INTEGER NOT NULL,
    stop INTEGER NOT NULL,
    title TEXT NOT NULL,
    description TEXT NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS programmes_by_channel_start ON programmes (channel, start);
CREATE TABLE IF NOT EXISTS sources (
    key TEXT PRIMARY KEY,
    etag TEXT NOT NULL DEFAULT '',
    last_modified TEXT NOT NULL DEFAULT '',
    checked_at INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
)sql";

QString text(sqlite3_stmt *statement, int column)
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(statement, column));
}

void bindText(sqlite3_stmt *statement, int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

GuideProgramme programmeAt(sqlite3_stmt *statement, const QString &channelId)
{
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
    QDir().mkpath(QFileInfo(path).absolutePath());
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::unique_ptr<GuideDatabase> db(new GuideDatabase);
        const int status = sqlite3_open_v2(QFile::encodeName(path).constData(), &db->m_db,
                                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (status == SQLITE_OK) {
            sqlite3_busy_timeout(db->m_db, 10000);
            if (db->exec("PRAGMA journal_mode=WAL") && db->exec("PRAGMA synchronous=NORMAL") &&
                db->exec(kSchema)) {
                db->m_range = db->prepare("SELECT start, stop, title, description FROM programmes "
                                          "WHERE channel = ?1 AND start < ?3 AND start >= ?2 - 86400 "
                                          "AND stop > ?2 ORDER BY start");
                db->m_onAir = db->prepare("SELECT start, stop, title, description FROM programmes "
                                          "WHERE channel = ?1 AND start <= ?2 ORDER BY start DESC LIMIT 1");
                db->m_after = db->prepare("SELECT start, stop, title, description FROM programmes "
                                          "WHERE channel = ?1 AND start > ?2 ORDER BY start LIMIT 1");
                if (db->m_range && db->m_onAir && db->m_after)
                    return db;
            }
        }
        const int code = db->m_db ? sqlite3_errcode(db->m_db) : status;
        const QString reason = db->m_db ? db->lastError() : QString::fromUtf8(sqlite3_errstr(status));
        db.reset();
        if (attempt == 0 && (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) && remove(path))
            continue;
        if (error)
            *error = QStringLiteral("cannot open the guide database: %1").arg(reason);
        return nullptr;
    }
    return nullptr;
}

bool GuideDatabase::remove(const QString &path)
{
    bool ok = true;
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFile::exists(path + suffix))
            ok = QFile::remove(path + suffix) && ok;
    }
    return ok;
}

GuideDatabase::~GuideDatabase()
{
    for (sqlite3_stmt *statement : {m_range, m_onAir, m_after})
        sqlite3_finalize(statement);
    sqlite3_close(m_db);
}

QString GuideDatabase::lastError() const
{
    return QString::fromUtf8(sqlite3_errmsg(m_db));
}

bool GuideDatabase::exec(const char *sql)
{
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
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
    // Addresses may carry an account's credentials: only a digest of them is written down.
    return QString::fromLatin1(QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Sha256).toHex());
}

std::unique_ptr<GuideDatabase::Writer> GuideDatabase::beginReplace(QString *error)
{
    std::unique_ptr<Writer> writer(new Writer(*this));
    // A replacement touches every page: a larger cache than a reader's (still bounded) spills less of the
    // transaction to the log before its commit.
    exec("PRAGMA cache_size=-16384");
    if (!exec("BEGIN IMMEDIATE") || !exec("DELETE FROM programmes") ||
        !(writer->m_insert =
              prepare("INSERT OR IGNORE INTO programmes (channel, start, stop, title, description) "
                      "VALUES (?1, ?2, ?3, ?4, ?5)"))) {
        if (error)
            *error = QStringLiteral("cannot write the guide database: %1").arg(lastError());
        exec("ROLLBACK");
        return nullptr;
    }
    writer->m_open = true;
    return writer;
}

GuideDatabase::Writer::~Writer()
{
    sqlite3_finalize(m_insert);
    if (m_open)
        m_db.exec("ROLLBACK");
}

bool GuideDatabase::Writer::add(const GuideProgramme &programme)
{
    bindText(m_insert, 1, programme.channelId);
    sqlite3_bind_int64(m_insert, 2, programme.start);
    sqlite3_bind_int64(m_insert, 3, programme.stop);
    bindText(m_insert, 4, programme.title);
    bindText(m_insert, 5, programme.description);
    const int status = sqlite3_step(m_insert);
    sqlite3_reset(m_insert);
    if (status != SQLITE_DONE) {
        m_error = QStringLiteral("cannot write the guide database: %1").arg(m_db.lastError());
        return false;
    }
    return true;
}

void GuideDatabase::Writer::setValidators(const QString &source, const GuideValidators &validators)
{
    sqlite3_stmt *statement = m_db.prepare(
        "INSERT INTO sources (key, etag, last_modified, checked_at) VALUES (?1, ?2, ?3, "
        "strftime('%s','now')) "
        "ON CONFLICT (key) DO UPDATE SET etag = ?2, last_modified = ?3, checked_at = strftime('%s','now')");
    bindText(statement, 1, sourceKey(source));
    bindText(statement, 2, validators.etag);
    bindText(statement, 3, validators.lastModified);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
}

bool GuideDatabase::Writer::commit()
{
    if (!m_open)
        return false;
    if (!m_db.exec("COMMIT")) {
        m_error = QStringLiteral("cannot write the guide database: %1").arg(m_db.lastError());
        return false;
    }
    m_open = false;
    // Keeps the write-ahead log from staying as large as the guide.
    sqlite3_wal_checkpoint_v2(m_db.m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    return true;
}

QList<GuideProgramme> GuideDatabase::programmes(const QString &channelId, qint64 from, qint64 to)
{
    // Programmes are taken to last at most a day: the start bound keeps the index range short.
    QList<GuideProgramme> out;
    bindText(m_range, 1, channelId);
    sqlite3_bind_int64(m_range, 2, from);
    sqlite3_bind_int64(m_range, 3, to);
    while (sqlite3_step(m_range) == SQLITE_ROW)
        out.append(programmeAt(m_range, channelId));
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
        if (candidate.stop > now)
            out.now = std::move(candidate);
    }
    sqlite3_reset(m_onAir);
    bindText(m_after, 1, channelId);
    sqlite3_bind_int64(m_after, 2, now);
    if (sqlite3_step(m_after) == SQLITE_ROW)
        out.next = programmeAt(m_after, channelId);
    sqlite3_reset(m_after);
    return out;
}

qint64 GuideDatabase::programmeCount()
{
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
    if (sqlite3_step(statement) == SQLITE_ROW)
        out = GuideValidators{text(statement, 0), text(statement, 1)};
    sqlite3_finalize(statement);
    return out;
}

qint64 GuideDatabase::checkedAt(const QString &source)
{
    sqlite3_stmt *statement = prepare("SELECT checked_at FROM sources WHERE key = ?1");
    bindText(statement, 1, sourceKey(source));
    const qint64 when = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    sqlite3_finalize(statement);
    return when;
}

void GuideDatabase::setCheckedAt(const QString &source, qint64 when)
{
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
    const double hours = statement && sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_double(statement, 0) : 0;
    sqlite3_finalize(statement);
    return hours;
}

void GuideDatabase::setShiftHours(double hours)
{
    sqlite3_stmt *statement = prepare("INSERT INTO meta (key, value) VALUES ('shift', ?1) "
                                      "ON CONFLICT (key) DO UPDATE SET value = ?1");
    sqlite3_bind_double(statement, 1, hours);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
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
    sqlite3_stmt *statement = prepare("SELECT channel, start, stop, title FROM programmes "
                                      "WHERE channel IN (SELECT value FROM json_each(?1)) AND start < ?3 "
                                      "AND start >= ?2 - 86400 AND stop > ?2 ORDER BY channel, start");
    if (!statement)
        return out;
    bindText(statement, 1, QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact)));
    sqlite3_bind_int64(statement, 2, from);
    sqlite3_bind_int64(statement, 3, to);
    QString channel;
    QList<GuideProgramme> *list = nullptr;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const QString id = text(statement, 0);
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
