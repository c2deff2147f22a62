#pragma once

#include "doorlock/IssueCardRecord.h"
#include "doorlock/PendingJournal.h"
#include "doorlock/RecordEngine.h"
#include "host/log/LogFile.h"
#include "host/text/DateTime.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// The record store: per room the check-in time of its last new card, and a journal of every card
// issued, kept by an engine (TRecordEngine): the SQLite file "Client.db" or a PostgreSQL database.
// It never creates the store or its tables. Every operation catches its own failure, logs it as
// one line and lets the caller carry on; a store that could not be reached, or whose connection
// was lost, is connected afresh at its next operation, and the log says once when the store was
// lost and once when it came back. One connection, one operation at a time. A journal row is safe
// when AddIssueCardRecord returns: in the store or, when the store cannot take it, in the pending
// file, whose rows go into the store, in order, at its next operation that can reach it.
class TDoorlockRecordManager {
public:
    static constexpr const char* kFileName = "Client.db";
    static constexpr const char* kPendingSuffix = ".pending";

    // Keeps the log; does not connect.
    explicit TDoorlockRecordManager(TLogFile& log);
    ~TDoorlockRecordManager();
    TDoorlockRecordManager(const TDoorlockRecordManager&) = delete;
    TDoorlockRecordManager& operator=(const TDoorlockRecordManager&) = delete;

    // The SQLite store in an existing file, its pending rows beside it.
    void Open(const std::string& databasePath);
    // Connects the engine and moves pending journal rows into it. Throws std::runtime_error
    // naming the store when it cannot connect or the store does not hold the tables; the engine
    // and the pending file are kept for the next attempt either way.
    void Open(std::unique_ptr<TRecordEngine> engine, const std::string& pendingPath);
    // Whether the SQLite file could be opened as a record store, without changing it or its
    // pending rows: nothing when it can, else why not, naming the file.
    static std::optional<std::string> Check(const std::string& databasePath);

    // LastCheckInTime of the room's first row; zero when there is no row, the value is NULL or
    // unreadable (logged with the room), or the lookup fails.
    TDateTime GetLastCheckInTime(const std::string& roomNo);
    // Whether the room has a row at all, whatever its time; false when the lookup fails.
    bool HasRoom(const std::string& roomNo);
    // Sets the room's time; adds its row, logging "新建房间" + the room key, when it has none.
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
    // Runs one operation under the lock, connecting (and moving pending rows) first when needed;
    // logs its failure.
    template <typename Operation>
    bool Guarded(Operation&& operation);
    void ConnectAndNote();
    void NoteLossIfAny();
    void MovePendingRows();
    void KeepPending(const TIssueCardRecord& record);

    TLogFile& log_;
    std::unique_ptr<TRecordEngine> engine_;
    TPendingJournal pending_{""};
    bool pendingMayExist_ = false;
    bool everConnected_ = false;
    bool lost_ = false;
    std::mutex mutex_;
    std::atomic<size_t> pendingRows_ = 0;
};
