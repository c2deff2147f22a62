/*
 * Branches on the settings' engine: PostgreSQL stores go by the connection string, and every other
 * engine falls to SQLite, whose file is the data directory joined with the record manager's file
 * name. The three functions make the same choice for making an engine, checking a store and naming
 * it.
 */
#include "doorlock/RecordEngine.h"

#include "doorlock/DoorlockRecordManager.h"
#include "doorlock/PostgresConnection.h"
#include "doorlock/PostgresRecordEngine.h"
#include "doorlock/SqliteRecordEngine.h"
#include "host/settings/StoreOption.h"

std::unique_ptr<TRecordEngine> MakeRecordEngine(const TStoreOption& option,
                                                const std::string& dataDirectory, TLogFile& log) {
    if (option.Engine == TStoreOption::TEngine::Postgresql) {
        return std::make_unique<TPostgresRecordEngine>(option.Connection);
    }
    // Only the SQLite engine takes the log.
    return std::make_unique<TSqliteRecordEngine>(log,
                                                 dataDirectory + TDoorlockRecordManager::kFileName);
}

std::optional<std::string> CheckRecordStore(const TStoreOption& option,
                                            const std::string& dataDirectory) {
    if (option.Engine == TStoreOption::TEngine::Postgresql) {
        return TPostgresRecordEngine::Check(option.Connection);
    }
    return TSqliteRecordEngine::Check(dataDirectory + TDoorlockRecordManager::kFileName);
}

std::string RecordStoreName(const TStoreOption& option, const std::string& dataDirectory) {
    if (option.Engine == TStoreOption::TEngine::Postgresql) {
        return PostgresStoreName(option.Connection);
    }
    // Names the same path the other two functions open, without opening it.
    return dataDirectory + TDoorlockRecordManager::kFileName;
}
