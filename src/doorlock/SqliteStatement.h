#pragma once

#include "host/text/DateTime.h"

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// A prepared statement with named parameters; finalised however the operation ends. Every
// failure throws std::runtime_error with SQLite's message.
class TSqliteStatement {
public:
    TSqliteStatement(sqlite3* db, const char* sql);
    ~TSqliteStatement();
    TSqliteStatement(const TSqliteStatement&) = delete;
    TSqliteStatement& operator=(const TSqliteStatement&) = delete;

    TSqliteStatement& Text(const char* name, const std::string& value);
    TSqliteStatement& Integer(const char* name, int32_t value);
    TSqliteStatement& Integer64(const char* name, int64_t value);
    TSqliteStatement& Null(const char* name);
    TSqliteStatement& Boolean(const char* name, bool value) { return Integer(name, value ? 1 : 0); }
    TSqliteStatement& DateTime(const char* name, TDateTime value) {
        return Text(name, FormatIsoDateTime(value));
    }

    // Runs a statement that returns no rows; the number of rows it changed.
    int Execute();

    // Steps to the next row; false when there is none.
    bool Next();
    bool IsNull(int column) const;
    std::string ColumnText(int column) const;  // empty for NULL
    int64_t ColumnInteger(int column) const;   // 0 for NULL

    // Runs statements that take no parameters and return nothing (BEGIN, COMMIT, a PRAGMA).
    static void Run(sqlite3* db, const char* sql);

private:
    int Index(const char* name);
    TSqliteStatement& Check(int result);
    [[noreturn]] void Fail() const;

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};
