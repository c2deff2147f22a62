#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

// A PostgreSQL connection through libpq, closed however its owner ends.
using TPgConnection = std::unique_ptr<pg_conn, void (*)(pg_conn*)>;

// A statement's result, cleared however its reader ends.
class TPgResult {
public:
    explicit TPgResult(pg_result* result);
    int Rows() const;
    bool IsNull(int row, int column) const;
    std::string Text(int row, int column) const;  // empty for NULL
    // PGRES_FATAL_ERROR for a result libpq could not make.
    int Status() const;
    // The server's one-line message; empty when it sent none.
    std::string ErrorMessage() const;

private:
    std::unique_ptr<pg_result, void (*)(pg_result*)> result_;
};

// A statement's parameters, as text; nothing stands for NULL.
using TPgParameters = std::vector<std::optional<std::string>>;

// Connects with a libpq connection string, talking UTF-8, giving up a connection attempt after five
// seconds and a connection whose server stops answering after about ten, unless the string says
// otherwise. Throws std::runtime_error with the store's name and libpq's first
// line when it cannot, and when the string holds a password: that belongs in the password file.
TPgConnection ConnectPostgres(const std::string& connection, const std::string& applicationName);
// Runs one statement, its values only as parameters ($1, $2, ...). Throws std::runtime_error with
// the server's one-line message when it fails.
TPgResult ExecPostgres(pg_conn* connection, const char* sql, const TPgParameters& parameters = {});
// Whether the connection still works as far as libpq knows.
bool PostgresConnectionOk(pg_conn* connection);
// The store as logs and messages name it: "PostgreSQL host=... port=... dbname=...", from the
// connection string's own values (absent ones as libpq's defaults); never the password.
std::string PostgresStoreName(const std::string& connection);
