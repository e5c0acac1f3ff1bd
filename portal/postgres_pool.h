#pragma once

#include <QByteArray>
#include <QList>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

// The result of one statement, cleared when it goes out of scope.
using PgResult = std::unique_ptr<pg_result, void (*)(pg_result *)>;

// A few PostgreSQL connections shared by the server's workers. Connections are made when first needed, each
// prepared by `prepare` (its statements) before use. One found broken (the server went away or restarted)
// is dropped together with every idle one made before it, and the next lease connects anew, so the pool
// comes back by itself once the server does. Whatever cannot reach the server throws DatabaseUnavailable.
class PostgresPool {
public:
    PostgresPool(std::string connection, int size, std::function<bool(pg_conn *)> prepare);
    ~PostgresPool();
    PostgresPool(const PostgresPool &) = delete;
    PostgresPool &operator=(const PostgresPool &) = delete;

    // A connection held by one caller until it goes out of scope.
    class Lease {
    public:
        Lease(PostgresPool &pool, pg_conn *connection, unsigned generation)
            : m_pool(pool), m_connection(connection), m_generation(generation)
        {
        }
        ~Lease();
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;

        // Runs the prepared statement `name` with text parameters (a null QByteArray is SQL NULL). A lost
        // connection throws DatabaseUnavailable; any other failure comes back as the result.
        PgResult run(const char *name, const QList<QByteArray> &parameters);
        // A statement without parameters: BEGIN, COMMIT, ROLLBACK.
        bool command(const char *sql);

    private:
        void check(const PgResult &result);

        PostgresPool &m_pool;
        pg_conn *m_connection;
        unsigned m_generation;
        bool m_broken = false;
    };

    Lease acquire();

    // A connection of its own, not from the pool, not prepared; throws DatabaseUnavailable.
    static pg_conn *connect(const std::string &connection);

private:
    void release(pg_conn *connection, unsigned generation, bool broken);

    const std::string m_connection;
    const int m_size;
    const std::function<bool(pg_conn *)> m_prepare;
    std::mutex m_mutex;
    std::condition_variable m_freed;
    std::vector<std::pair<pg_conn *, unsigned>> m_idle;
    int m_leased = 0;
    unsigned m_generation = 0;
};

// Whether a result (may be null) is a failure with this SQLSTATE.
bool hasSqlState(const PgResult &result, const char *state);
