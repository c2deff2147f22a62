#include "doorlock/DoorlockRecordManager.h"

#include "doorlock/SqliteStatement.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <iostream>
#include <stdexcept>
#include <vector>

const char* const TDoorlockRecordManager::kSelectLastCheckInTime =
    "select LastCheckInTime from T_Room where RoomNo=:RoomNo";
const char* const TDoorlockRecordManager::kSelectCardIssue =
    "select RegisterId, RoomNo, GuestName, CheckInTime, CheckOutTime, IsCopy from T_IssueCardRecord"
    " where CardNo=:CardNo order by rowid desc limit 1";
const char* const TDoorlockRecordManager::kUpdateLastCheckInTime =
    "update T_Room set LastCheckInTime=:LastCheckInTime where RoomNo=:RoomNo";
const char* const TDoorlockRecordManager::kInsertRoom =
    "insert into T_Room(RoomNo, LastCheckInTime) Values(:RoomNo, :LastCheckInTime)";
const char* const TDoorlockRecordManager::kAddIssueCardRecord =
    "insert into T_IssueCardRecord(RegisterId, CardNo, RoomNo, CardType, LastCheckInTime, "
    "CheckInTime, CheckOutTime, IsCopy, GuestName, OpratingTime)\r\n"
    " Values(:RegisterId, :CardNo, :RoomNo, :CardType, :LastCheckInTime, :CheckInTime, "
    ":CheckOutTime, :IsCopy, :GuestName, :OpratingTime)";

const char* const TDoorlockRecordManager::kSelectRoom = "select 1 from T_Room where RoomNo=:RoomNo";

namespace {

void AddRecord(sqlite3* db, const TIssueCardRecord& r) {
    TSqliteStatement(db, TDoorlockRecordManager::kAddIssueCardRecord)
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

// Whether the journal's newest rows are these, in this order: pending rows that a crash kept
// in their file after they had gone into the store.
bool JournalEndsWith(sqlite3* db, const std::vector<TIssueCardRecord>& rows) {
    TSqliteStatement newest(
        db,
        "select RegisterId, CardNo, RoomNo, CardType, LastCheckInTime, CheckInTime, "
        "CheckOutTime, IsCopy, GuestName, OpratingTime from T_IssueCardRecord "
        "order by rowid desc limit :Count");
    newest.Integer(":Count", static_cast<int32_t>(rows.size()));
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        if (!newest.Next()) {
            return false;
        }
        std::string line;
        for (int column = 0; column < 10; ++column) {
            line += (column ? "\t" : "") + newest.ColumnText(column);
        }
        const auto stored = ParsePendingLine(line);
        if (!stored || FormatPendingLine(*stored) != FormatPendingLine(*row)) {
            return false;
        }
    }
    return true;
}

// A file that is not this system's record store is reported and left as it is: not even the
// journal mode is set on it.
void CheckSchema(sqlite3* db, const std::string& path) {
    TSqliteStatement version(db, "PRAGMA user_version");
    const std::string found = version.Next() ? version.ColumnText(0) : "";
    if (found == std::to_string(TDoorlockRecordManager::kSchemaVersion)) {
        return;
    }
    // A store made before the version was kept has none, but has both tables.
    TSqliteStatement tables(db,
                            "select count(*) from sqlite_master where type='table' and "
                            "name in ('T_Room', 'T_IssueCardRecord')");
    if (found == "0" && tables.Next() && tables.ColumnText(0) == "2") {
        return;
    }
    throw std::runtime_error(path + " is not a door-lock record store (schema version " + found +
                             ", expected " +
                             std::to_string(TDoorlockRecordManager::kSchemaVersion) +
                             " or the tables T_Room and T_IssueCardRecord); left untouched");
}

}  // namespace

void TDoorlockRecordManager::Closer::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

TDoorlockRecordManager::TDoorlockRecordManager(TLogFile& log) : log_(log) {}

TDoorlockRecordManager::~TDoorlockRecordManager() = default;

void TDoorlockRecordManager::Open(const std::string& databasePath) {
    std::lock_guard lock(mutex_);
    databasePath_ = databasePath;
    pending_ = TPendingJournal(databasePath + kPendingSuffix);
    pendingMayExist_ = true;
    try {
        // Counted before connecting: rows stay waiting when the store cannot be reached.
        const auto contents = pending_.Read();
        pendingRows_ = contents ? contents->rows.size() : 0;
    } catch (const std::exception&) {
        // Unreadable: the move below says so in the log.
    }
    db_.reset();
    Connect();
    try {
        MovePendingRows();
    } catch (const std::exception& error) {
        log_.WriteLog(error.what());
    }
}

std::optional<std::string> TDoorlockRecordManager::Check(const std::string& databasePath) {
    sqlite3* raw = nullptr;
    const int result = sqlite3_open_v2(databasePath.c_str(), &raw,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    std::unique_ptr<sqlite3, Closer> db(raw);
    if (result != SQLITE_OK) {
        return databasePath + ": " + (db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(result));
    }
    try {
        CheckSchema(db.get(), databasePath);
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        return message.starts_with(databasePath) ? message : databasePath + ": " + message;
    }
    return std::nullopt;
}

void TDoorlockRecordManager::Connect() {
    sqlite3* raw = nullptr;
    const int result = sqlite3_open_v2(databasePath_.c_str(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::unique_ptr<sqlite3, Closer> db(raw);
    if (result != SQLITE_OK) {
        throw std::runtime_error(databasePath_ + ": " +
                                 (db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(result)));
    }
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
        throw std::runtime_error(
            message.starts_with(databasePath_) ? message : databasePath_ + ": " + message);
    }
    device_ = file.st_dev;
    inode_ = file.st_ino;
    db_ = std::move(db);
}

// A connection keeps writing into a file that was deleted or replaced under it, where nothing
// would ever find the rows: such a connection is given up.
void TDoorlockRecordManager::ForgetConnectionIfFileReplaced() {
    struct stat file {};
    if (!db_ || (stat(databasePath_.c_str(), &file) == 0 && file.st_dev == device_ &&
                 file.st_ino == inode_)) {
        return;
    }
    db_.reset();
    log_.WriteLog("记录库文件 " + databasePath_ + " 已被删除或替换, 重新打开");
    // SQLite does not fold the write-ahead log into a file that has moved, and would replay it
    // into whatever file comes to bear the name: it is set aside, not deleted.
    const std::string wal = databasePath_ + "-wal";
    const std::string orphan = wal + "." + FormatLockTime(SystemClock().Now()) + ".orphaned";
    if (access(wal.c_str(), F_OK) == 0 && rename(wal.c_str(), orphan.c_str()) == 0) {
        unlink((databasePath_ + "-shm").c_str());
        log_.WriteLog("旧记录库的预写日志已改名为 " + orphan);
    }
}

template <typename Operation>
bool TDoorlockRecordManager::Guarded(Operation&& operation) {
    try {
        ForgetConnectionIfFileReplaced();
        if (!db_) {
            Connect();
        }
        if (pendingMayExist_) {
            try {
                MovePendingRows();
            } catch (const std::exception& error) {
                log_.WriteLog(error.what());  // they stay in their file, and stay first
            }
        }
        operation(db_.get());
        return true;
    } catch (const std::exception& error) {
        log_.WriteLog(error.what());
        return false;
    }
}

void TDoorlockRecordManager::MovePendingRows() {
    const auto contents = pending_.Read();
    if (!contents) {
        pendingMayExist_ = false;
        pendingRows_ = 0;
        return;
    }
    pendingRows_ = contents->rows.size();
    for (const std::string& line : contents->unreadableLines) {
        log_.WriteLog("待写文件 " + pending_.Path() + " 中有一行无法读取, 未写入记录库: " + line);
    }
    const std::vector<TIssueCardRecord>& rows = contents->rows;
    if (!rows.empty() && JournalEndsWith(db_.get(), rows)) {
        log_.WriteLog("待写文件 " + pending_.Path() + " 中的 " + std::to_string(rows.size()) +
                      " 条发卡记录已在记录库中");
    } else if (!rows.empty()) {
        TSqliteStatement::Run(db_.get(), "BEGIN IMMEDIATE");
        try {
            for (const TIssueCardRecord& row : rows) {
                AddRecord(db_.get(), row);
            }
            TSqliteStatement::Run(db_.get(), "COMMIT");
        } catch (...) {
            sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        log_.WriteLog("待写文件 " + pending_.Path() + " 中的 " + std::to_string(rows.size()) +
                      " 条发卡记录已写入记录库");
    }
    pending_.Remove();
    pendingMayExist_ = false;
    pendingRows_ = 0;
}

void TDoorlockRecordManager::KeepPending(const TIssueCardRecord& record) {
    std::string error;
    if (!databasePath_.empty() && pending_.Append(record, error)) {
        pendingMayExist_ = true;
        ++pendingRows_;
        log_.WriteLog("发卡记录已存入待写文件 " + pending_.Path() + ", 记录库恢复后写入");
        return;
    }
    const std::string alarm = "严重错误: 发卡记录丢失! 记录库和待写文件 " + pending_.Path() +
                              " 都无法写入 (" + error + "): " + FormatPendingLine(record);
    log_.WriteLog(alarm);
    std::cerr << alarm << std::endl;  // the log may be on the same full disk
}

TDateTime TDoorlockRecordManager::GetLastCheckInTime(const std::string& roomNo) {
    std::lock_guard lock(mutex_);
    TDateTime value = 0;
    Guarded([&](sqlite3* db) {
        TSqliteStatement select(db, kSelectLastCheckInTime);
        select.Text(":RoomNo", roomNo);
        if (!select.Next() || select.IsNull(0)) {
            return;
        }
        const std::string text = select.ColumnText(0);
        if (const auto parsed = ParseIsoDateTime(text)) {
            value = *parsed;
        } else {
            log_.WriteLog("房间" + roomNo + "存储的入住时间 '" + text +
                          "' 无法读取, 由下一张新卡的时间替换");
        }
    });
    return value;
}

std::optional<TIssueCardRecord> TDoorlockRecordManager::FindCardIssue(const std::string& cardNo) {
    std::lock_guard lock(mutex_);
    std::optional<TIssueCardRecord> found;
    Guarded([&](sqlite3* db) {
        TSqliteStatement select(db, kSelectCardIssue);
        select.Text(":CardNo", cardNo);
        if (!select.Next()) {
            return;
        }
        TIssueCardRecord row;
        row.cardNo = cardNo;
        row.registerId = select.ColumnText(0);
        row.roomNo = select.ColumnText(1);
        row.guestName = select.ColumnText(2);
        row.checkInTime = ParseIsoDateTime(select.ColumnText(3)).value_or(0);
        row.checkOutTime = ParseIsoDateTime(select.ColumnText(4)).value_or(0);
        row.isCopy = select.ColumnText(5) == "1";
        found = std::move(row);
    });
    return found;
}

bool TDoorlockRecordManager::HasRoom(const std::string& roomNo) {
    std::lock_guard lock(mutex_);
    bool found = false;
    Guarded([&](sqlite3* db) {
        found = TSqliteStatement(db, kSelectRoom).Text(":RoomNo", roomNo).Next();
    });
    return found;
}

void TDoorlockRecordManager::UpdateLastCheckInTime(const std::string& roomNo,
                                                   TDateTime lastCheckInTime) {
    std::lock_guard lock(mutex_);
    int changed = -1;
    Guarded([&](sqlite3* db) {
        changed = TSqliteStatement(db, kUpdateLastCheckInTime)
                      .DateTime(":LastCheckInTime", lastCheckInTime)
                      .Text(":RoomNo", roomNo)
                      .Execute();
    });
    if (changed == 0) {
        InsertRoomLocked(roomNo, lastCheckInTime);
    }
}

void TDoorlockRecordManager::InsertRoom(const std::string& roomNo, TDateTime lastCheckInTime) {
    std::lock_guard lock(mutex_);
    InsertRoomLocked(roomNo, lastCheckInTime);
}

void TDoorlockRecordManager::InsertRoomLocked(const std::string& roomNo,
                                              TDateTime lastCheckInTime) {
    const bool inserted = Guarded([&](sqlite3* db) {
        TSqliteStatement(db, kInsertRoom)
            .Text(":RoomNo", roomNo)
            .DateTime(":LastCheckInTime", lastCheckInTime)
            .Execute();
    });
    if (inserted) {
        log_.WriteLog("新建房间" + roomNo);
    }
}

void TDoorlockRecordManager::AddIssueCardRecord(
    const std::string& registerId, const std::string& cardNo, const std::string& roomNo,
    int32_t cardType, TDateTime lastCheckInTime, TDateTime checkInTime, TDateTime checkOutTime,
    bool isCopy, const std::string& guestName, TDateTime opratingTime) {
    const TIssueCardRecord record{registerId,  cardNo,       roomNo, cardType,  lastCheckInTime,
                                  checkInTime, checkOutTime, isCopy, guestName, opratingTime};
    std::lock_guard lock(mutex_);
    bool stored = false;
    Guarded([&](sqlite3* db) {
        if (!pendingMayExist_) {  // rows still waiting go in first
            AddRecord(db, record);
            stored = true;
        }
    });
    if (!stored) {
        KeepPending(record);
    }
}
