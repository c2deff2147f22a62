#pragma once

#include "host/DateTime.h"
#include "host/LogFile.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

struct sqlite3;

// The record store: per room the check-in time of its last new card, and a journal of every card
// issued, in the SQLite file "Client.db". It never creates the file or its tables. Every operation
// catches its own failure, logs SQLite's message as one line and lets the caller carry on; a store
// that could not be opened tries again at its next operation. One connection, one operation at a
// time. A journal row is on disk when AddIssueCardRecord returns (WAL, synchronous=FULL).
class TDoorlockRecordManager {
public:
    static constexpr const char* kFileName = "Client.db";
    static const char* const kSelectLastCheckInTime;
    static const char* const kUpdateLastCheckInTime;
    static const char* const kInsertRoom;
    static const char* const kAddIssueCardRecord;

    // Keeps the log; does not connect.
    explicit TDoorlockRecordManager(TLogFile& log);
    ~TDoorlockRecordManager();
    TDoorlockRecordManager(const TDoorlockRecordManager&) = delete;
    TDoorlockRecordManager& operator=(const TDoorlockRecordManager&) = delete;

    // Connects to an existing database file, read-write. Throws std::runtime_error with SQLite's
    // message when it cannot; the path is kept for the next attempt either way.
    void Open(const std::string& databasePath);

    // LastCheckInTime of the room's first row; zero when there is no row, the value is NULL, or the
    // lookup fails.
    TDateTime GetLastCheckInTime(const std::string& roomNo);
    // Sets the time of every row of the room; inserts a row when none changed.
    void UpdateLastCheckInTime(const std::string& roomNo, TDateTime lastCheckInTime);
    // Adds a row and logs "新建房间" + the room key.
    void InsertRoom(const std::string& roomNo, TDateTime lastCheckInTime);
    // Appends one journal row.
    void AddIssueCardRecord(const std::string& registerId, const std::string& cardNo,
                            const std::string& roomNo, int32_t cardType, TDateTime lastCheckInTime,
                            TDateTime checkInTime, TDateTime checkOutTime, bool isCopy,
                            const std::string& guestName, TDateTime opratingTime);

    const std::string& DatabasePath() const { return databasePath_; }

private:
    struct Closer {
        void operator()(sqlite3* db) const;
    };

    // Runs one operation under the lock, connecting first when needed; logs its failure.
    template <typename Operation>
    bool Guarded(Operation&& operation);
    void Connect();
    void InsertRoomLocked(const std::string& roomNo, TDateTime lastCheckInTime);

    TLogFile& log_;
    std::string databasePath_;
    std::unique_ptr<sqlite3, Closer> db_;
    std::mutex mutex_;
};
