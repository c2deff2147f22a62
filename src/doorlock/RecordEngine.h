#pragma once

#include "doorlock/IssueCardRecord.h"
#include "host/text/DateTime.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TLogFile;
class TStoreOption;

// One engine's statements on the record store's tables, over one connection. Every failure throws
// std::runtime_error with a one-line message, naming the store where the engine's own message does
// not; what a failure means for the caller is TDoorlockRecordManager's business, not the engine's.
class TRecordEngine {
public:
    virtual ~TRecordEngine() = default;

    // The store as the log names it: the file, or the server's host and database (no password).
    virtual std::string Name() const = 0;
    // Whether the connection can serve the next statement. One that cannot (the file was replaced,
    // the server went away) is given up here, so that Connect makes a new one.
    virtual bool Usable() = 0;
    // Connects and checks that the store holds this system's tables; never creates them.
    virtual void Connect() = 0;

    // The text of LastCheckInTime of the room's first row; nothing when there is no row or the
    // value is NULL.
    virtual std::optional<std::string> LastCheckInTime(const std::string& roomNo) = 0;
    virtual bool HasRoom(const std::string& roomNo) = 0;
    // Sets the room's time, adding its row when it has none; whether it added one.
    virtual bool SetLastCheckInTime(const std::string& roomNo, TDateTime lastCheckInTime) = 0;
    // Adds the room's row; whether it did (false: another server added it first).
    virtual bool InsertRoom(const std::string& roomNo, TDateTime lastCheckInTime) = 0;
    virtual void AddRecord(const TIssueCardRecord& record) = 0;
    // Appends the rows in one transaction: all of them or none.
    virtual void AddRecords(const std::vector<TIssueCardRecord>& rows) = 0;
    // Whether rows that went in by AddRecords are in the journal already: a crash kept their
    // pending file after they had gone in.
    virtual bool HoldsRecords(const std::vector<TIssueCardRecord>& rows) = 0;
    virtual std::optional<TIssueCardRecord> FindCardIssue(const std::string& cardNo) = 0;
};

// The engine the settings choose, for a service whose data directory (ending in '/') holds
// Option.ini and, for SQLite, the store's file. Does not connect.
std::unique_ptr<TRecordEngine> MakeRecordEngine(const TStoreOption& option,
                                                const std::string& dataDirectory, TLogFile& log);
// Whether the store the settings choose could be used, without changing it: nothing when it can,
// else why not, naming the file or the host and database.
std::optional<std::string> CheckRecordStore(const TStoreOption& option,
                                            const std::string& dataDirectory);
// The store the settings choose as messages name it: the file, or the host and database.
std::string RecordStoreName(const TStoreOption& option, const std::string& dataDirectory);
