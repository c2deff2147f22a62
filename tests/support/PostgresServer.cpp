#include "support/PostgresServer.h"

#include "support/ChildProcess.h"

#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace {

constexpr auto kToolTimeout = std::chrono::minutes(2);
constexpr unsigned kTimestampType = 1114;  // pg_type's oid of timestamp without time zone
constexpr unsigned kBooleanType = 16;

std::string FindBinDir() {
    if (const char* chosen = std::getenv("DOORLOCK_PG_BINDIR")) {
        return chosen;
    }
    std::string newest;
    int newestVersion = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
        const int version = std::atoi(entry.path().filename().c_str());
        if (version > newestVersion && std::filesystem::exists(entry.path() / "bin/initdb")) {
            newestVersion = version;
            newest = (entry.path() / "bin").string();
        }
    }
    if (newest.empty()) {
        throw std::runtime_error(
            "no PostgreSQL server in /usr/lib/postgresql/*/bin (scripts/install-deps.sh installs "
            "it; DOORLOCK_PG_BINDIR names another)");
    }
    return newest;
}

// "2008-12-02 08:15:30.5" as the SQLite store writes it: "2008-12-02 08:15:30.500".
std::string StoreForm(std::string text) {
    const size_t dot = text.find('.');
    if (dot == std::string::npos) {
        return text + ".000";
    }
    text.resize(dot + 4, '0');
    return text;
}

}  // namespace

PostgresServer::PostgresServer() : binDir_(FindBinDir()) {
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody || chown(folder_.Dir().c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
            throw std::runtime_error("cannot give " + folder_.Dir() + " to the user nobody");
        }
    }
    // No sync to disk: the cluster lives only as long as the test.
    Run("initdb", {"-D", folder_.Path("data"), "-U", "doorlock", "--auth=trust", "-E", "UTF8",
                   "--locale=C.UTF-8", "--no-sync", "--no-instructions"});
    Start();
    Query("create database " + std::string(kDatabase), "postgres");
}

PostgresServer::~PostgresServer() {
    if (running_) {
        try {
            Run("pg_ctl", {"stop", "-D", folder_.Path("data"), "-m", "immediate", "-w", "-s"});
        } catch (const std::exception&) {
            // The folder goes all the same; a server left without it stops itself.
        }
    }
}

void PostgresServer::Run(const std::string& program, const std::vector<std::string>& args) const {
    std::vector<std::string> command;
    std::string path = binDir_ + "/" + program;
    if (geteuid() == 0) {
        command = {"-u", "nobody", "--", path};
        path = "/usr/sbin/runuser";
    }
    command.insert(command.end(), args.begin(), args.end());
    ChildProcess child(path, command);
    const int status = child.Wait(kToolTimeout);
    if (status != 0) {
        std::string log;
        if (program == "pg_ctl") {
            std::ifstream file(folder_.Path("server.log"));
            std::ostringstream text;
            text << file.rdbuf();
            log = "\nserver log:\n" + text.str();
        }
        throw std::runtime_error(program + " failed (" + std::to_string(status) + "):\n" +
                                 child.Output() + child.Errors() + log);
    }
}

void PostgresServer::Start() {
    // fsync off and a small footprint: a test's server, on a Unix socket only.
    Run("pg_ctl", {"start", "-D", folder_.Path("data"), "-l", folder_.Path("server.log"), "-w",
                   "-s", "-t", "120", "-o",
                   "-k " + folder_.Dir() +
                       " -c listen_addresses='' -F -c shared_buffers=8MB -c max_connections=20"});
    running_ = true;
}

void PostgresServer::Stop() {
    Run("pg_ctl", {"stop", "-D", folder_.Path("data"), "-m", "fast", "-w", "-s"});
    running_ = false;
}

std::string PostgresServer::Connection(const std::string& database) const {
    return "host=" + folder_.Dir() + " port=5432 user=doorlock dbname=" + database;
}

void PostgresServer::CreateRecordStore(const std::string& database) const {
    std::ifstream schema(DOORLOCK_PG_SCHEMA, std::ios::binary);
    std::ostringstream text;
    text << schema.rdbuf();
    if (text.str().empty()) {
        throw std::runtime_error("cannot read " DOORLOCK_PG_SCHEMA);
    }
    Query(text.str(), database);
}

std::vector<std::vector<std::string>> PostgresServer::Query(const std::string& sql,
                                                            const std::string& database) const {
    const std::unique_ptr<PGconn, decltype(&PQfinish)> db(PQconnectdb(Connection(database).c_str()),
                                                          PQfinish);
    if (PQstatus(db.get()) != CONNECTION_OK) {
        throw std::runtime_error(PQerrorMessage(db.get()));
    }
    // PQexec, not PQexecParams: a schema file is many statements, and tests pass no values.
    const std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(db.get(), sql.c_str()),
                                                               PQclear);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        throw std::runtime_error(PQerrorMessage(db.get()));
    }
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        auto& values = rows.emplace_back();
        for (int column = 0; column < PQnfields(result.get()); ++column) {
            const std::string text = PQgetvalue(result.get(), row, column);
            if (PQgetisnull(result.get(), row, column)) {
                values.push_back("NULL");
            } else if (PQftype(result.get(), column) == kTimestampType) {
                values.push_back(StoreForm(text));
            } else if (PQftype(result.get(), column) == kBooleanType) {
                values.push_back(text == "t" ? "1" : "0");
            } else {
                values.push_back(text);
            }
        }
    }
    return rows;
}
