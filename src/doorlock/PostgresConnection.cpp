/*
 * Wraps libpq for the record store: connection strings are parsed to name the store in messages
 * and to refuse embedded passwords, connections open with short network timeouts, and statements
 * run with text parameters, each failure throwing std::runtime_error with a one-line message.
 */
#include "doorlock/PostgresConnection.h"

#include <libpq-fe.h>

#include <stdexcept>

namespace {

std::string FirstLine(const char* text) {
    // A null message becomes empty; only the first line is kept and trailing spaces and CRs are
    // dropped, so "timeout expired\n" gives "timeout expired".
    std::string line = text ? text : "";
    line = line.substr(0, line.find('\n'));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) {
        line.pop_back();
    }
    return line;
}

// A parsed connection string; null when libpq could not read it.
using TConninfo = std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)>;

TConninfo ParseConninfo(const std::string& connection, std::string* error = nullptr) {
    char* message = nullptr;
    // The parsed options are freed by PQconninfoFree when the pointer goes; the message is freed
    // here whether or not the caller asked for it.
    TConninfo parsed(PQconninfoParse(connection.c_str(), &message), PQconninfoFree);
    if (error) {
        *error = FirstLine(message);
    }
    PQfreemem(message);
    return parsed;
}

}  // namespace

TPgResult::TPgResult(pg_result* result) : result_(result, PQclear) {}

int TPgResult::Rows() const {
    return PQntuples(result_.get());
}

bool TPgResult::IsNull(int row, int column) const {
    return PQgetisnull(result_.get(), row, column) != 0;
}

int TPgResult::Status() const {
    // A null result counts as a fatal error, so callers need no separate null check.
    return result_ ? PQresultStatus(result_.get()) : PGRES_FATAL_ERROR;
}

std::string TPgResult::ErrorMessage() const {
    const char* primary =
        result_ ? PQresultErrorField(result_.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    return primary ? primary : "";
}

std::string TPgResult::Text(int row, int column) const {
    return PQgetvalue(result_.get(), row, column);
}

std::string PostgresStoreName(const std::string& connection) {
    std::string host;
    std::string port;
    std::string dbname;
    const TConninfo parsed = ParseConninfo(connection);
    // An unreadable string leaves parsed null, the loop never runs, and host and dbname both show
    // "(默认)".
    for (const PQconninfoOption* option = parsed.get(); option && option->keyword; ++option) {
        const std::string keyword = option->keyword;
        const std::string value = option->val ? option->val : "";
        // host wins over hostaddr, which is shown only while no host has been seen; the password
        // is never read, so the name never holds it.
        if (keyword == "host" || (keyword == "hostaddr" && host.empty())) {
            host = value;
        } else if (keyword == "port") {
            port = value;
        } else if (keyword == "dbname") {
            dbname = value;
        }
    }
    return "PostgreSQL host=" + (host.empty() ? "(默认)" : host) +
           (port.empty() ? "" : " port=" + port) +
           " dbname=" + (dbname.empty() ? "(默认)" : dbname);
}

TPgConnection ConnectPostgres(const std::string& connection, const std::string& applicationName) {
    const std::string name = PostgresStoreName(connection);
    std::string error;
    const TConninfo parsed = ParseConninfo(connection, &error);
    if (!parsed) {
        throw std::runtime_error(name + ": 连接串无法读取 (" + error + ")");
    }
    for (const PQconninfoOption* option = parsed.get(); option->keyword; ++option) {
        if (std::string(option->keyword) == "password" && option->val) {
            throw std::runtime_error(name +
                                     ": 连接串中含有密码, 不使用; 密码请放在 libpq 的密码文件中 "
                                     "(~/.pgpass 或 passfile=)");
        }
    }
    // libpq takes the later of repeated keywords: the timeouts are defaults the string may
    // change, the encoding is what this program speaks. A store behind a dead network must not
    // hold the encoder queue for as long as TCP would wait: unanswered data or keepalives give
    // the connection up within seconds, and the rows wait in the pending file.
    const char* const keywords[] = {"connect_timeout",     "tcp_user_timeout", "keepalives_idle",
                                    "keepalives_interval", "keepalives_count", "dbname",
                                    "application_name",    "client_encoding",  nullptr};
    const char* const values[] = {
        "5", "10000", "10", "5", "2", connection.c_str(), applicationName.c_str(), "UTF8", nullptr};
    // The final 1 expands the dbname value as a whole connection string, which is how the string's
    // own settings fall between the defaults before it and the fixed values after it.
    TPgConnection db(PQconnectdbParams(keywords, values, 1), PQfinish);
    // PQconnectdbParams gives null only when it cannot allocate; a failed connection is still an
    // object, checked next and freed by PQfinish as the throw unwinds.
    if (!db) {
        throw std::runtime_error(name + ": out of memory");
    }
    if (PQstatus(db.get()) != CONNECTION_OK) {
        throw std::runtime_error(name + ": " + FirstLine(PQerrorMessage(db.get())));
    }
    return db;
}

TPgResult ExecPostgres(pg_conn* connection, const char* sql, const TPgParameters& parameters) {
    std::vector<const char*> values;
    for (const auto& parameter : parameters) {
        // An empty optional is sent as SQL NULL.
        values.push_back(parameter ? parameter->c_str() : nullptr);
    }
    // Parameter types are left to the server, and every parameter and result is text (format 0).
    TPgResult result(PQexecParams(connection, sql, static_cast<int>(values.size()), nullptr,
                                  values.data(), nullptr, nullptr, 0));
    const int status = result.Status();
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const std::string primary = result.ErrorMessage();
        // The primary diagnostic is preferred; when there is none, as when the connection itself
        // broke, the connection's message is used.
        throw std::runtime_error(primary.empty() ? FirstLine(PQerrorMessage(connection)) : primary);
    }
    return result;
}

bool PostgresConnectionOk(pg_conn* connection) {
    return connection && PQstatus(connection) == CONNECTION_OK;
}
