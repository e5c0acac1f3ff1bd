/*
 * Hands out libpq connections to at most m_size callers at a time, making each on first need and
 * running the pool's prepare callback on it before its first lease. A Lease gives its connection
 * back through release when it goes out of scope, and check marks it broken when a fatal error
 * comes with a lost link. m_idle, m_leased and m_generation are shared under m_mutex. A broken
 * lease raises the generation, so acquire closes each idle connection of an older generation when
 * it next meets it, instead of handing it out.
 */
#include "postgres_pool.h"

#include "portal_database.h"

#include <libpq-fe.h>

#include <chrono>
#include <cstring>

namespace {

// How long a request waits for a free connection before it is answered 503.
constexpr auto kLeaseWait = std::chrono::seconds(10);

// A null result, or a connection libpq no longer sees as CONNECTION_OK, counts as lost whatever
// the SQLSTATE says.
bool connectionLost(PGconn *connection, const PGresult *result)
{
    if (PQstatus(connection) != CONNECTION_OK)
        return true;
    if (!result)
        return true;
    const char *state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    // Connection exceptions, and the server shutting down or starting up.
    return state && (std::strncmp(state, "08", 2) == 0 || std::strncmp(state, "57P", 3) == 0);
}

} // namespace

// A null result and a result without a SQLSTATE, such as a success, both answer false.
bool hasSqlState(const PgResult &result, const char *state)
{
    if (!result)
        return false;
    const char *found = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
    return found && std::strcmp(found, state) == 0;
}

// A size below one is raised to one; with zero the wait in acquire could never be satisfied.
PostgresPool::PostgresPool(std::string connection, int size, std::function<bool(pg_conn *)> prepare)
    : m_connection(std::move(connection)), m_size(size < 1 ? 1 : size), m_prepare(std::move(prepare))
{
}

// Only idle connections are held here; leased ones come back through release.
PostgresPool::~PostgresPool()
{
    for (const auto &[connection, generation] : m_idle)
        PQfinish(connection);
}

pg_conn *PostgresPool::connect(const std::string &connection)
{
    // The caller's string comes last, so what it says wins over these defaults.
    const char *keywords[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char *values[] = {"5", "mirelo-portal", connection.c_str(), nullptr};
    // The final argument, expand_dbname, makes libpq read the dbname value as a whole connection
    // string.
    PGconn *made = PQconnectdbParams(keywords, values, 1);
    if (PQstatus(made) != CONNECTION_OK) {
        // libpq's message names the host and the failure, never a password.
        const std::string message = made ? PQerrorMessage(made) : "out of memory";
        PQfinish(made);
        throw DatabaseUnavailable("cannot connect to the database: " + message);
    }
    return made;
}

PostgresPool::Lease PostgresPool::acquire()
{
    std::unique_lock lock(m_mutex);
    // The predicate is checked under the lock; after ten seconds with every slot still leased the
    // caller gets DatabaseUnavailable.
    if (!m_freed.wait_for(lock, kLeaseWait, [this] { return m_leased < m_size; }))
        throw DatabaseUnavailable("no database connection became free in time");
    // Newest idle connection first; one from an older generation, or no longer connected, is
    // finished and the next one is tried.
    while (!m_idle.empty()) {
        const auto [connection, generation] = m_idle.back();
        m_idle.pop_back();
        if (generation == m_generation && PQstatus(connection) == CONNECTION_OK) {
            ++m_leased;
            return Lease(*this, connection, generation);
        }
        PQfinish(connection);
    }
    // The slot is counted before the lock is dropped, so other threads cannot pass m_size while
    // this one connects outside it. The generation is read now, so a connection made while the
    // server restarts is tagged with the older generation and is finished on release.
    ++m_leased;
    const unsigned generation = m_generation;
    lock.unlock();
    PGconn *connection = nullptr;
    try {
        connection = connect(m_connection);
        if (!m_prepare(connection)) {
            PQfinish(connection);
            throw DatabaseUnavailable("cannot prepare the database statements");
        }
    } catch (...) {
        lock.lock();
        --m_leased;
        m_freed.notify_one();
        throw;
    }
    return Lease(*this, connection, generation);
}

void PostgresPool::release(pg_conn *connection, unsigned generation, bool broken)
{
    std::lock_guard lock(m_mutex);
    --m_leased;
    // Only the first broken lease of a generation raises it, so several leases failing together
    // bump it once.
    if (broken) {
        // The server went away: the idle connections made before are as dead as this one.
        if (generation == m_generation)
            ++m_generation;
        PQfinish(connection);
    } else if (generation != m_generation || PQtransactionStatus(connection) != PQTRANS_IDLE) {
        PQfinish(connection);
    } else {
        m_idle.emplace_back(connection, generation);
    }
    m_freed.notify_one();
}

PostgresPool::Lease::~Lease()
{
    m_pool.release(m_connection, m_generation, m_broken);
}

void PostgresPool::Lease::check(const PgResult &result)
{
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    // Only a fatal error on a link found lost throws; constraint violations and other statement
    // errors come back to the caller in the result.
    if (status == PGRES_FATAL_ERROR && connectionLost(m_connection, result.get())) {
        m_broken = true;
        throw DatabaseUnavailable("the database connection was lost");
    }
}

PgResult PostgresPool::Lease::run(const char *name, const QList<QByteArray> &parameters)
{
    std::vector<const char *> values;
    values.reserve(std::size_t(parameters.size()));
    // The pointers borrow each QByteArray's data, which lives in `parameters` for the whole call.
    for (const QByteArray &parameter : parameters)
        values.push_back(parameter.isNull() ? nullptr : parameter.constData());
    PgResult result(
        PQexecPrepared(m_connection, name, int(values.size()), values.data(), nullptr, nullptr, 0), PQclear);
    check(result);
    return result;
}

bool PostgresPool::Lease::command(const char *sql)
{
    PgResult result(PQexec(m_connection, sql), PQclear);
    check(result);
    // A command that succeeds but returns rows, or fails without losing the link, gives false.
    return PQresultStatus(result.get()) == PGRES_COMMAND_OK;
}
