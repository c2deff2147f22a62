#pragma once

#include <optional>
#include <string>
#include <string_view>

// Where the record store lives, section Store of Option.ini: the engine ("sqlite", the file
// Client.db in the data directory, or "postgresql") and, for PostgreSQL, a libpq connection
// string (host, port, dbname, user, sslmode). Read once at start-up; an engine name that cannot
// be used gives SQLite (the settings check names it). A password has no place here: libpq reads
// it from its password file.
class TStoreOption {
public:
    static constexpr const char* kSection = "Store";

    enum class TEngine { Sqlite, Postgresql };

    // Stores the path; nothing is read.
    explicit TStoreOption(std::string fileName);

    void Load();

    std::string FileName;
    TEngine Engine = TEngine::Sqlite;
    std::string Connection;
};

// "sqlite" or "postgresql" in any case, blanks around allowed; nothing for anything else.
std::optional<TStoreOption::TEngine> ParseStoreEngine(std::string_view text);
const char* StoreEngineName(TStoreOption::TEngine engine);
// Whether a libpq connection string carries a password, as "password=..." or in a URI's
// "user:password@"; read as libpq reads it, so a quoted value that only mentions one does not.
bool ConnectionHasPassword(std::string_view connection);
