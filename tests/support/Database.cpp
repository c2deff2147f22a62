/*
 * Test helpers around SQLite. Execute opens a database file, runs SQL text through sqlite3_exec
 * and collects every result row as strings. QueryDatabase opens only an existing file, and
 * CreateDatabase refuses a path that already exists. CreateRecordStore creates a new database from
 * the schema file named by DOORLOCK_SCHEMA.
 */
#include "support/Database.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

std::vector<std::vector<std::string>> Execute(const std::string& path, const std::string& sql,
                                              int openFlags) {
    sqlite3* db = nullptr;
    // sqlite3_open_v2 can return a handle even when it fails, so the handle is closed before
    // throwing.
    if (sqlite3_open_v2(path.c_str(), &db, openFlags, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + path);
    }
    std::vector<std::vector<std::string>> rows;
    char* error = nullptr;
    const int result = sqlite3_exec(
        db, sql.c_str(),
        [](void* out, int columns, char** values, char**) {
            auto& table = *static_cast<std::vector<std::vector<std::string>>*>(out);
            table.emplace_back();
            for (int i = 0; i < columns; ++i) {
                // An SQL NULL value appears as the text NULL.
                table.back().push_back(values[i] ? values[i] : "NULL");
            }
            // Returning 0 lets sqlite3_exec go on to the next row.
            return 0;
        },
        &rows, &error);
    // The message is copied before SQLite frees its buffer and the database is closed.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (result != SQLITE_OK) {
        throw std::runtime_error(message);
    }
    return rows;
}

}  // namespace

std::vector<std::vector<std::string>> QueryDatabase(const std::string& path,
                                                    const std::string& sql) {
    return Execute(path, sql, SQLITE_OPEN_READWRITE);
}

void CreateDatabase(const std::string& path, const std::string& sql) {
    if (std::filesystem::exists(path)) {
        throw std::runtime_error(path + " already exists");
    }
    Execute(path, sql, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

void CreateRecordStore(const std::string& path) {
    std::ifstream schema(DOORLOCK_SCHEMA, std::ios::binary);
    std::ostringstream text;
    text << schema.rdbuf();
    // An empty result covers both a missing schema file and an empty one.
    if (text.str().empty()) {
        throw std::runtime_error("cannot read " DOORLOCK_SCHEMA);
    }
    CreateDatabase(path, text.str());
}
