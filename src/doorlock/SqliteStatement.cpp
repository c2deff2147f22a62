/*
 * Wraps one prepared SQLite statement. Parameters are bound by name through Index, and each SQLite
 * result is checked by Check or by the step methods. Any failure goes to Fail, which throws the
 * connection's latest message. The binders return the statement, so calls chain before Execute or
 * Next.
 */
#include "doorlock/SqliteStatement.h"

#include <sqlite3.h>

#include <stdexcept>

TSqliteStatement::TSqliteStatement(sqlite3* db, const char* sql) : db_(db) {
    // On failure SQLite leaves statement_ null, and because the constructor throws, the destructor
    // does not run.
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) {
        Fail();
    }
}

TSqliteStatement::~TSqliteStatement() {
    sqlite3_finalize(statement_);
}

TSqliteStatement& TSqliteStatement::Text(const char* name, const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may be destroyed before the
    // statement steps. The explicit length keeps embedded NUL bytes.
    return Check(sqlite3_bind_text(statement_, Index(name), value.c_str(),
                                   static_cast<int>(value.size()), SQLITE_TRANSIENT));
}

TSqliteStatement& TSqliteStatement::Integer(const char* name, int32_t value) {
    return Check(sqlite3_bind_int(statement_, Index(name), value));
}

TSqliteStatement& TSqliteStatement::Integer64(const char* name, int64_t value) {
    return Check(sqlite3_bind_int64(statement_, Index(name), value));
}

TSqliteStatement& TSqliteStatement::Null(const char* name) {
    return Check(sqlite3_bind_null(statement_, Index(name)));
}

int TSqliteStatement::Execute() {
    if (sqlite3_step(statement_) != SQLITE_DONE) {
        Fail();
    }
    // sqlite3_changes counts the rows changed by the latest insert, update or delete on the
    // connection, which is this statement's.
    return sqlite3_changes(db_);
}

bool TSqliteStatement::Next() {
    const int result = sqlite3_step(statement_);
    if (result != SQLITE_ROW && result != SQLITE_DONE) {
        Fail();
    }
    // SQLITE_DONE ends the rows without an error.
    return result == SQLITE_ROW;
}

bool TSqliteStatement::IsNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::string TSqliteStatement::ColumnText(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    // The length is read after the text because SQLite's byte count refers to the converted text.
    // NULL gives a null pointer and so an empty string.
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement_, column)))
                : std::string();
}

int64_t TSqliteStatement::ColumnInteger(int column) const {
    return sqlite3_column_int64(statement_, column);
}

void TSqliteStatement::Run(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // SQLite's message is copied into the string before its buffer is freed.
        const std::string message = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

int TSqliteStatement::Index(const char* name) {
    const int index = sqlite3_bind_parameter_index(statement_, name);
    // Index 0 means the SQL has no parameter of that name, which is a mistake in the calling code,
    // so it throws logic_error rather than runtime_error.
    if (index == 0) {
        throw std::logic_error(std::string("no parameter ") + name);
    }
    return index;
}

TSqliteStatement& TSqliteStatement::Check(int result) {
    if (result != SQLITE_OK) {
        Fail();
    }
    return *this;
}

void TSqliteStatement::Fail() const {
    throw std::runtime_error(sqlite3_errmsg(db_));
}
