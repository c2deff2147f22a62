#pragma once

#include "doorlock/IssueCardRecord.h"
#include "doorlock/PendingJournal.h"
#include "host/log/LogFile.h"
#include "host/text/DateTime.h"

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct sqlite3;

// The record store: per room the check-in time of its last new card, and a journal of every card
// issued, in the SQLite file "Client.db". It never creates the file or its tables, and it opens
// only a file that holds them (schema version, PRAGMA user_version). Every operation catches its
// own failure, logs it as one line and lets the caller carry on; a store that could not be opened,
// or whose file was deleted or replaced, is opened afresh at its next operation. One connection,
// one operation at a time. A journal row is on disk when AddIssueCardRecord returns: in the store
// (WAL, synchronous=FULL) or, when the store cannot take it, in the pending file beside it, whose
// rows go into the store, in order, at its next operation that can reach it.
class TDoorlockRecordManager {
public:
    static constexpr const char* kFileName = "Client.db";
    static constexpr const char* kPendingSuffix = ".pending";
    static constexpr int kSchemaVersion = 1;
    static const char* const kSelectLastCheckInTime;
    static const char* const kSelectRoom;
    static const char* const kUpdateLastCheckInTime;
    static const char* const kInsertRoom;
    static const char* const kAddIssueCardRecord;
    static const char* const kSelectCardIssue;

    // Keeps the log; does not connect.
    explicit TDoorlockRecordManager(TLogFile& log);
    ~TDoorlockRecordManager();
    TDoorlockRecordManager(const TDoorlockRecordManager&) = delete;
    TDoorlockRecordManager& operator=(const TDoorlockRecordManager&) = delete;

    // Connects to an existing database file, read-write, and moves pending journal rows into it.
    // Throws std::runtime_error naming the file when it cannot connect or the file is not a
    // record store; the path is kept for the next attempt either way.
    void Open(const std::string& databasePath);
    // Whether the file could be opened as a record store, without changing it or its pending
    // rows: nothing when it can, else why not, naming the file.
    static std::optional<std::string> Check(const std::string& databasePath);

    // LastCheckInTime of the room's first row; zero when there is no row, the value is NULL or
    // unreadable (logged with the room), or the lookup fails.
    TDateTime GetLastCheckInTime(const std::string& roomNo);
    // Whether the room has a row at all, whatever its time; false when the lookup fails.
    bool HasRoom(const std::string& roomNo);
    // Sets the time of every row of the room; inserts a row when none changed.
    void UpdateLastCheckInTime(const std::string& roomNo, TDateTime lastCheckInTime);
    // Adds a row and logs "新建房间" + the room key.
    void InsertRoom(const std::string& roomNo, TDateTime lastCheckInTime);
    // Appends one journal row; to the pending file when the store cannot take it.
    void AddIssueCardRecord(const std::string& registerId, const std::string& cardNo,
                            const std::string& roomNo, int32_t cardType, TDateTime lastCheckInTime,
                            TDateTime checkInTime, TDateTime checkOutTime, bool isCopy,
                            const std::string& guestName, TDateTime opratingTime);

    // The latest journal row of the card, as stored (registerId, roomNo, guestName and the times);
    // nothing when the journal has none or the lookup fails.
    std::optional<TIssueCardRecord> FindCardIssue(const std::string& cardNo);

    // How many journal rows wait in the pending file, as last read or written by this store
    // (after Open: the file's rows); from any thread, without touching the file or the lock.
    size_t PendingRows() const { return pendingRows_; }

private:
    struct Closer {
        void operator()(sqlite3* db) const;
    };

    // Runs one operation under the lock, connecting (and moving pending rows) first when needed;
    // logs its failure.
    template <typename Operation>
    bool Guarded(Operation&& operation);
    void Connect();
    void ForgetConnectionIfFileReplaced();
    void MovePendingRows();
    void KeepPending(const TIssueCardRecord& record);
    void InsertRoomLocked(const std::string& roomNo, TDateTime lastCheckInTime);

    TLogFile& log_;
    std::string databasePath_;
    TPendingJournal pending_{""};
    bool pendingMayExist_ = false;
    std::unique_ptr<sqlite3, Closer> db_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::mutex mutex_;
    std::atomic<size_t> pendingRows_ = 0;
};
