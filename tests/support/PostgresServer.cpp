#include "support/PostgresServer.h"

#include "support/ChildProcess.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>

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

// The user the cluster belongs to: PostgreSQL refuses to run as root.
bool AsNobody() {
    return geteuid() == 0;
}

void GiveToNobody(const std::string& path) {
    const passwd* nobody = getpwnam("nobody");
    if (!nobody || chown(path.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
        throw std::runtime_error("cannot give " + path + " to the user nobody");
    }
}

// Runs a program, as nobody when root; throws with its output, and the server's log when there is
// one, when it fails.
void RunTool(const std::string& program, const std::vector<std::string>& args,
             const std::string& logFile = {}) {
    std::vector<std::string> command;
    std::string path = program;
    if (AsNobody()) {
        command = {"-u", "nobody", "--", program};
        path = "/usr/sbin/runuser";
    }
    command.insert(command.end(), args.begin(), args.end());
    ChildProcess child(path, command);
    const int status = child.Wait(kToolTimeout);
    if (status != 0) {
        std::ifstream file(logFile);
        std::ostringstream log;
        log << file.rdbuf();
        throw std::runtime_error(program + " failed (" + std::to_string(status) + "):\n" +
                                 child.Output() + child.Errors() + log.str());
    }
}

class FileLock {
public:
    explicit FileLock(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_CREAT, 0600)) {
        if (fd_ < 0 || flock(fd_, LOCK_EX) != 0) {
            throw std::runtime_error("cannot lock " + path);
        }
    }
    ~FileLock() { close(fd_); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_;
};

// fsync off and a small footprint: a test's server, on a Unix socket in its folder only.
std::string ServerOptions(const std::string& folder) {
    return "-k " + folder +
           " -c listen_addresses='' -F -c shared_buffers=8MB -c max_connections=20";
}

// Runs the statements; the rows of the last one, as Query gives them.
std::vector<std::vector<std::string>> Execute(const std::string& connection,
                                              const std::string& sql);

// A cluster initdb made once for these binaries, copied by every server: initdb takes a second
// or more, a copy a tenth of that. Made under a lock, and renamed into place only when whole, so
// tests running side by side find either none or a finished one.
std::string TemplateCluster(const std::string& binDir) {
    std::string key = binDir;
    for (char& c : key) {
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
    }
    const std::string dir = (std::filesystem::temp_directory_path() /
                             ("doorlock-pg-template-v1-" + std::to_string(geteuid()) + key))
                                .string();
    const FileLock lock(dir + ".lock");
    if (std::filesystem::exists(dir + "/data/PG_VERSION")) {
        return dir + "/data";
    }
    std::string building = dir + ".XXXXXX";
    if (mkdtemp(building.data()) == nullptr) {
        throw std::runtime_error("cannot create a folder beside " + dir);
    }
    if (AsNobody()) {
        GiveToNobody(building);
    }
    // No sync to disk: a test's cluster lives only as long as the test.
    RunTool(binDir + "/initdb", {"-D", building + "/data", "-U", "doorlock", "--auth=trust", "-E",
                                 "UTF8", "--locale=C.UTF-8", "--no-sync", "--no-instructions"});
    // The empty database every test starts from, made once too.
    RunTool(binDir + "/pg_ctl",
            {"start", "-D", building + "/data", "-l", building + "/log", "-w", "-s", "-t", "120",
             "-o", ServerOptions(building + "/")},
            building + "/log");
    try {
        Execute("host=" + building + " port=5432 user=doorlock dbname=postgres",
                std::string("create database ") + PostgresServer::kDatabase);
    } catch (...) {
        RunTool(binDir + "/pg_ctl", {"stop", "-D", building + "/data", "-m", "immediate", "-s"});
        throw;
    }
    RunTool(binDir + "/pg_ctl", {"stop", "-D", building + "/data", "-m", "fast", "-w", "-s"});
    std::filesystem::remove_all(dir);
    std::filesystem::rename(building, dir);
    return dir + "/data";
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

PostgresServer::PostgresServer(bool durable) : binDir_(FindBinDir()), durable_(durable) {
    if (AsNobody()) {
        GiveToNobody(folder_.Dir());
    }
    RunTool("/bin/cp", {"-a", TemplateCluster(binDir_), folder_.Path("data")});
    Start();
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
    RunTool(binDir_ + "/" + program, args, folder_.Path("server.log"));
}

void PostgresServer::Start() {
    Run("pg_ctl",
        {"start", "-D", folder_.Path("data"), "-l", folder_.Path("server.log"), "-w", "-s", "-t",
         "120", "-o", ServerOptions(folder_.Dir()) + (durable_ ? " -c fsync=on" : "")});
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
    return Execute(Connection(database), sql);
}

namespace {

std::vector<std::vector<std::string>> Execute(const std::string& connection,
                                              const std::string& sql) {
    const std::unique_ptr<PGconn, decltype(&PQfinish)> db(PQconnectdb(connection.c_str()),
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

}  // namespace
