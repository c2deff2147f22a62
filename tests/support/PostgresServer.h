#pragma once

#include "support/Sandbox.h"

#include <string>
#include <vector>

// A PostgreSQL server of a test's own: a cluster made by initdb in a temporary folder, listening
// only on a Unix socket there, stopped and removed when the object goes. Run as root, the server
// runs as the user nobody, since PostgreSQL refuses root. The binaries are those of
// /usr/lib/postgresql/<newest>/bin, or of $DOORLOCK_PG_BINDIR; when they are missing or the server
// does not start, the constructor throws with the tools' output, so the test fails.
class PostgresServer {
public:
    static constexpr const char* kDatabase = "doorlock";

    // Makes and starts the cluster, with an empty database kDatabase. Without durable, the server
    // does not wait for its writes to reach the disk, which tests do not need; a benchmark does.
    explicit PostgresServer(bool durable = false);
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // A libpq connection string to the database, without a password (the server trusts its
    // socket).
    std::string Connection(const std::string& database = kDatabase) const;
    // Makes the record store's tables in the database from sql/Client.postgresql.sql, as an
    // administrator does with psql.
    void CreateRecordStore(const std::string& database = kDatabase) const;
    // Runs the statements; the rows of the last one, every value as text, NULL as "NULL", a
    // date-time in the store's form "YYYY-MM-DD HH:MM:SS.SSS", a boolean as 1 or 0, as the SQLite
    // store reads. Throws std::runtime_error with the server's message.
    std::vector<std::vector<std::string>> Query(const std::string& sql,
                                                const std::string& database = kDatabase) const;

    // Stops the server (fast shutdown: connections are cut) and starts it again on the same data.
    void Stop();
    void Start();

private:
    // Runs a server program as the user the cluster belongs to; throws with its output on failure.
    void Run(const std::string& program, const std::vector<std::string>& args) const;

    Sandbox folder_;
    std::string binDir_;
    bool durable_ = false;
    bool running_ = false;
};
