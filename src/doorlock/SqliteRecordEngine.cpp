/*
 * Keeps the door-lock records in a SQLite file through one read-write connection that Connect
 * opens and Usable checks. Connect refuses a file that CheckSchema does not accept, switches it to
 * WAL with full sync, and notes the file's device and inode. Usable compares those with the file
 * now at the path and drops the connection when they differ. The room and card methods each
 * prepare a TSqliteStatement on that connection with named parameters, so Connect must have
 * succeeded before any of them runs. Check opens the file read-only and gives a verdict without
 * changing it.
 */
#include "doorlock/SqliteRecordEngine.h"

#include "doorlock/PendingJournal.h"
#include "doorlock/SqliteStatement.h"
#include "host/log/LogFile.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <stdexcept>

const char* const TSqliteRecordEngine::kSelectLastCheckInTime =
    "select LastCheckInTime from T_Room where RoomNo=:RoomNo";
const char* const TSqliteRecordEngine::kSelectCardIssue =
    "select RegisterId, RoomNo, GuestName, CheckInTime, CheckOutTime, IsCopy from T_IssueCardRecord"
    " where CardNo=:CardNo order by rowid desc limit 1";
const char* const TSqliteRecordEngine::kUpdateLastCheckInTime =
    "update T_Room set LastCheckInTime=:LastCheckInTime where RoomNo=:RoomNo";
const char* const TSqliteRecordEngine::kInsertRoom =
    "insert into T_Room(RoomNo, LastCheckInTime) Values(:RoomNo, :LastCheckInTime)";
const char* const TSqliteRecordEngine::kAddIssueCardRecord =
    "insert into T_IssueCardRecord(RegisterId, CardNo, RoomNo, CardType, LastCheckInTime, "
    "CheckInTime, CheckOutTime, IsCopy, GuestName, OpratingTime)\r\n"
    " Values(:RegisterId, :CardNo, :RoomNo, :CardType, :LastCheckInTime, :CheckInTime, "
    ":CheckOutTime, :IsCopy, :GuestName, :OpratingTime)";

const char* const TSqliteRecordEngine::kSelectRoom = "select 1 from T_Room where RoomNo=:RoomNo";

namespace {

// A file that is not this system's record store is reported and left as it is: not even the
// journal mode is set on it.
void CheckSchema(sqlite3* db, const std::string& path) {
    TSqliteStatement version(db, "PRAGMA user_version");
    const std::string found = version.Next() ? version.ColumnText(0) : "";
    // With kSchemaVersion 1, a store reading "1" passes here without the table count.
    if (found == std::to_string(TSqliteRecordEngine::kSchemaVersion)) {
        return;
    }
    // A store made before the version was kept has none, but has both tables.
    TSqliteStatement tables(db,
                            "select count(*) from sqlite_master where type='table' and "
                            "name in ('T_Room', 'T_IssueCardRecord')");
    // Both names must be found, so the count must be "2". A file with only one of the tables, or
    // with any other nonzero version, is refused below.
    if (found == "0" && tables.Next() && tables.ColumnText(0) == "2") {
        return;
    }
    throw std::runtime_error(path + " is not a door-lock record store (schema version " + found +
                             ", expected " + std::to_string(TSqliteRecordEngine::kSchemaVersion) +
                             " or the tables T_Room and T_IssueCardRecord); left untouched");
}

}  // namespace

// sqlite3_close_v2 accepts a null handle, so the pointer from a failed open can still pass through
// this deleter.
void TSqliteRecordEngine::Closer::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

TSqliteRecordEngine::TSqliteRecordEngine(TLogFile& log, std::string databasePath)
    : log_(log), databasePath_(std::move(databasePath)) {}

TSqliteRecordEngine::~TSqliteRecordEngine() = default;

std::optional<std::string> TSqliteRecordEngine::Check(const std::string& databasePath) {
    sqlite3* raw = nullptr;
    // Read-only, so a missing file is not created and nothing is written.
    const int result = sqlite3_open_v2(databasePath.c_str(), &raw,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    std::unique_ptr<sqlite3, Closer> db(raw);
    if (result != SQLITE_OK) {
        // SQLite usually hands back a handle even when the open fails, and that handle holds the
        // specific message. Without one, only the result code's text is left.
        return databasePath + ": " + (db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(result));
    }
    try {
        CheckSchema(db.get(), databasePath);
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        // CheckSchema's own message already starts with the path, and any other runtime_error from
        // a statement gets the path put in front. A logic_error from TSqliteStatement is not
        // caught here.
        return message.starts_with(databasePath) ? message : databasePath + ": " + message;
    }
    return std::nullopt;
}

void TSqliteRecordEngine::Connect() {
    // The old connection is closed first, so a failed reconnect leaves none open and Usable then
    // reports false.
    db_.reset();
    sqlite3* raw = nullptr;
    // Without SQLITE_OPEN_CREATE, a missing file fails here instead of becoming an empty store.
    const int result = sqlite3_open_v2(databasePath_.c_str(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::unique_ptr<sqlite3, Closer> db(raw);
    if (result != SQLITE_OK) {
        throw std::runtime_error(databasePath_ + ": " +
                                 (db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(result)));
    }
    // A lock held by another connection is waited on for up to 5000 ms before a statement fails as
    // busy.
    sqlite3_busy_timeout(db.get(), 5000);
    struct stat file {};
    try {
        CheckSchema(db.get(), databasePath_);
        // WAL with a full sync at every commit: a journal row is on disk before the reply goes out.
        TSqliteStatement::Run(db.get(), "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
        if (stat(databasePath_.c_str(), &file) != 0) {
            throw std::runtime_error("has gone");
        }
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        // For example, "has gone" becomes "<path>: has gone", while a CheckSchema message passes
        // unchanged.
        throw std::runtime_error(
            message.starts_with(databasePath_) ? message : databasePath_ + ": " + message);
    }
    device_ = file.st_dev;
    inode_ = file.st_ino;
    // Only when every step has succeeded does the new connection replace db_. On a throw, its
    // unique_ptr closes it.
    db_ = std::move(db);
}

// A connection keeps writing into a file that was deleted or replaced under it, where nothing
// would ever find the rows: such a connection is given up.
bool TSqliteRecordEngine::Usable() {
    struct stat file {};
    // There is no connection when Connect has not run, has failed, or an earlier call here dropped
    // it.
    if (!db_) {
        return false;
    }
    // A failing stat, such as for a removed file, counts as replaced, the same as a new inode.
    if (stat(databasePath_.c_str(), &file) == 0 && file.st_dev == device_ &&
        file.st_ino == inode_) {
        return true;
    }
    db_.reset();
    log_.WriteLog("记录库文件 " + databasePath_ + " 已被删除或替换, 重新打开");
    // SQLite does not fold the write-ahead log into a file that has moved, and would replay it
    // into whatever file comes to bear the name: it is set aside, not deleted.
    const std::string wal = databasePath_ + "-wal";
    // The time stamp keeps a later orphan from taking the name of an earlier one.
    const std::string orphan = wal + "." + FormatLockTime(SystemClock().Now()) + ".orphaned";
    // The -shm index is removed only once the log has been renamed. When there is no log or the
    // rename fails, both files stay as they are.
    if (access(wal.c_str(), F_OK) == 0 && rename(wal.c_str(), orphan.c_str()) == 0) {
        unlink((databasePath_ + "-shm").c_str());
        log_.WriteLog("旧记录库的预写日志已改名为 " + orphan);
    }
    return false;
}

std::optional<std::string> TSqliteRecordEngine::LastCheckInTime(const std::string& roomNo) {
    TSqliteStatement select(db_.get(), kSelectLastCheckInTime);
    select.Text(":RoomNo", roomNo);
    // A room with no row and a NULL column both give nothing.
    if (!select.Next() || select.IsNull(0)) {
        return std::nullopt;
    }
    return select.ColumnText(0);
}

bool TSqliteRecordEngine::HasRoom(const std::string& roomNo) {
    // True when at least one row of that room exists; the selected value itself is not read.
    return TSqliteStatement(db_.get(), kSelectRoom).Text(":RoomNo", roomNo).Next();
}

// Every row of the room is set: a file kept by hand may hold more than one.
bool TSqliteRecordEngine::SetLastCheckInTime(const std::string& roomNo, TDateTime lastCheckInTime) {
    // Execute returns how many rows this update changed. Zero means the room has no row yet, and
    // only then is a row inserted.
    const int changed = TSqliteStatement(db_.get(), kUpdateLastCheckInTime)
                            .DateTime(":LastCheckInTime", lastCheckInTime)
                            .Text(":RoomNo", roomNo)
                            .Execute();
    return changed == 0 && InsertRoom(roomNo, lastCheckInTime);
}

bool TSqliteRecordEngine::InsertRoom(const std::string& roomNo, TDateTime lastCheckInTime) {
    TSqliteStatement(db_.get(), kInsertRoom)
        .Text(":RoomNo", roomNo)
        .DateTime(":LastCheckInTime", lastCheckInTime)
        .Execute();
    return true;
}

void TSqliteRecordEngine::AddRecord(const TIssueCardRecord& r) {
    TSqliteStatement(db_.get(), kAddIssueCardRecord)
        .Text(":RegisterId", r.registerId)
        .Text(":CardNo", r.cardNo)
        .Text(":RoomNo", r.roomNo)
        .Integer(":CardType", r.cardType)
        .DateTime(":LastCheckInTime", r.lastCheckInTime)
        .DateTime(":CheckInTime", r.checkInTime)
        .DateTime(":CheckOutTime", r.checkOutTime)
        .Boolean(":IsCopy", r.isCopy)
        .Text(":GuestName", r.guestName)
        .DateTime(":OpratingTime", r.opratingTime)
        .Execute();
}

void TSqliteRecordEngine::AddRecords(const std::vector<TIssueCardRecord>& rows) {
    // BEGIN IMMEDIATE takes the write lock before the first insert, so the batch waits for it up
    // front within the busy timeout instead of failing midway. All rows commit together or none
    // do, and an empty vector commits an empty transaction.
    TSqliteStatement::Run(db_.get(), "BEGIN IMMEDIATE");
    try {
        for (const TIssueCardRecord& row : rows) {
            AddRecord(row);
        }
        TSqliteStatement::Run(db_.get(), "COMMIT");
    } catch (...) {
        // ROLLBACK is called directly so that a failing rollback cannot replace the exception
        // being rethrown.
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// One server writes the file: the rows would be the newest, in this order.
bool TSqliteRecordEngine::HoldsRecords(const std::vector<TIssueCardRecord>& rows) {
    // The newest rows come first, so the vector is walked from its end, and its last element is
    // compared with the highest rowid.
    TSqliteStatement newest(
        db_.get(),
        "select RegisterId, CardNo, RoomNo, CardType, LastCheckInTime, CheckInTime, "
        "CheckOutTime, IsCopy, GuestName, OpratingTime from T_IssueCardRecord "
        "order by rowid desc limit :Count");
    // An empty vector binds limit 0, the loop does not run, and the answer is true.
    newest.Integer(":Count", static_cast<int32_t>(rows.size()));
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        // Fewer stored rows than given rows means they cannot all be there.
        if (!newest.Next()) {
            return false;
        }
        std::string line;
        for (int column = 0; column < 10; ++column) {
            // The columns are joined with tabs into the line form that ParsePendingLine reads, so
            // stored and given rows are compared after the same parsing and formatting.
            line += (column ? "\t" : "") + newest.ColumnText(column);
        }
        const auto stored = ParsePendingLine(line);
        if (!stored || FormatPendingLine(*stored) != FormatPendingLine(*row)) {
            return false;
        }
    }
    return true;
}

std::optional<TIssueCardRecord> TSqliteRecordEngine::FindCardIssue(const std::string& cardNo) {
    // A card issued more than once yields its latest record, the one with the highest rowid.
    TSqliteStatement select(db_.get(), kSelectCardIssue);
    select.Text(":CardNo", cardNo);
    if (!select.Next()) {
        return std::nullopt;
    }
    TIssueCardRecord row;
    row.cardNo = cardNo;
    row.registerId = select.ColumnText(0);
    row.roomNo = select.ColumnText(1);
    row.guestName = select.ColumnText(2);
    // A time that does not parse, including NULL read as empty text, becomes 0. Read treats a zero
    // check-out time as unknown.
    row.checkInTime = ParseIsoDateTime(select.ColumnText(3)).value_or(0);
    row.checkOutTime = ParseIsoDateTime(select.ColumnText(4)).value_or(0);
    // IsCopy was bound as 1 or 0 by Boolean, so only the text "1" means a copy.
    row.isCopy = select.ColumnText(5) == "1";
    return row;
}
