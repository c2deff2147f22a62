#pragma once

#include "doorlock/RecordEngine.h"

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

struct sqlite3;

// The record store in the SQLite file "Client.db". It opens only a file that holds the tables
// (schema version, PRAGMA user_version), in WAL with a full sync at every commit, so a journal row
// is on disk when its statement returns.
class TSqliteRecordEngine final : public TRecordEngine {
public:
    static constexpr int kSchemaVersion = 1;
    static const char* const kSelectLastCheckInTime;
    static const char* const kSelectRoom;
    static const char* const kUpdateLastCheckInTime;
    static const char* const kInsertRoom;
    static const char* const kAddIssueCardRecord;
    static const char* const kSelectCardIssue;

    // Keeps the path; does not open the file. The log hears of a file replaced under the store.
    TSqliteRecordEngine(TLogFile& log, std::string databasePath);
    ~TSqliteRecordEngine() override;
    TSqliteRecordEngine(const TSqliteRecordEngine&) = delete;
    TSqliteRecordEngine& operator=(const TSqliteRecordEngine&) = delete;

    // Whether the file could be opened as a record store, without changing it: nothing when it
    // can, else why not, naming the file.
    static std::optional<std::string> Check(const std::string& databasePath);

    std::string Name() const override { return databasePath_; }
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
    struct Closer {
        void operator()(sqlite3* db) const;
    };

    TLogFile& log_;
    std::string databasePath_;
    std::unique_ptr<sqlite3, Closer> db_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};
