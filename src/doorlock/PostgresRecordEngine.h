#pragma once

#include "doorlock/PostgresConnection.h"
#include "doorlock/RecordEngine.h"

#include <optional>
#include <string>

// The record store in a PostgreSQL database (sql/Client.postgresql.sql), which the servers of
// several front desks share. libpq, not libpqxx: the few statements this store runs need only a
// thin RAII wrapper over a C API that Debian keeps stable, and bookworm's libpqxx 6.4 would add a
// second C++ layer, with its own exceptions and versions, that buys nothing here. Every value goes
// in as a parameter of PQexecParams.
class TPostgresRecordEngine final : public TRecordEngine {
public:
    static constexpr int kSchemaVersion = 1;
    static constexpr const char* kSchemaFile = "Client.postgresql.sql";

    // Keeps the connection string; does not connect.
    explicit TPostgresRecordEngine(std::string connection);

    // Whether the server can be reached and holds the schema, without changing anything:
    // nothing when it can, else why not, naming the host and database.
    static std::optional<std::string> Check(const std::string& connection);

    std::string Name() const override { return name_; }
    bool Usable() override;
    void Connect() override;
    std::optional<std::string> LastCheckInTime(const std::string& roomNo) override;
    bool HasRoom(const std::string& roomNo) override;
    bool SetLastCheckInTime(const std::string& roomNo, TDateTime lastCheckInTime) override;
    bool InsertRoom(const std::string& roomNo, TDateTime lastCheckInTime) override;
    void AddRecord(const TIssueCardRecord& record) override;
    void AddRecords(const std::vector<TIssueCardRecord>& rows) override;
    bool HoldsRecords(const std::vector<TIssueCardRecord>& rows) override;
    std::optional<TIssueCardRecord> FindCardIssue(const std::string& cardNo) override;

private:
    // Runs the statement; a failure that cost the connection says so, naming the store.
    TPgResult Exec(const char* sql, const TPgParameters& parameters = {});

    std::string connection_;
    std::string name_;
    TPgConnection db_{nullptr, nullptr};
};

// Throws std::runtime_error naming the store unless the connected database holds this schema.
void CheckPostgresSchema(pg_conn* db, const std::string& name);
