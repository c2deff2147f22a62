#include "doorlock/DoorlockRecordManager.h"

#include <sqlite3.h>

#include <stdexcept>

const char* const TDoorlockRecordManager::kSelectLastCheckInTime =
    "select LastCheckInTime from T_Room where RoomNo=:RoomNo";
const char* const TDoorlockRecordManager::kUpdateLastCheckInTime =
    "update T_Room set LastCheckInTime=:LastCheckInTime where RoomNo=:RoomNo";
const char* const TDoorlockRecordManager::kInsertRoom =
    "insert into T_Room(RoomNo, LastCheckInTime) Values(:RoomNo, :LastCheckInTime)";
const char* const TDoorlockRecordManager::kAddIssueCardRecord =
    "insert into T_IssueCardRecord(RegisterId, CardNo, RoomNo, CardType, LastCheckInTime, "
    "CheckInTime, CheckOutTime, IsCopy, GuestName, OpratingTime)\r\n"
    " Values(:RegisterId, :CardNo, :RoomNo, :CardType, :LastCheckInTime, :CheckInTime, "
    ":CheckOutTime, :IsCopy, :GuestName, :OpratingTime)";

namespace {

// A prepared statement with named parameters; finalised however the operation ends.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) {
            Fail();
        }
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Text(const char* name, const std::string& value) {
        return Check(sqlite3_bind_text(statement_, Index(name), value.c_str(),
                                       static_cast<int>(value.size()), SQLITE_TRANSIENT));
    }
    Statement& Integer(const char* name, int32_t value) {
        return Check(sqlite3_bind_int(statement_, Index(name), value));
    }
    Statement& Boolean(const char* name, bool value) { return Integer(name, value ? 1 : 0); }
    Statement& DateTime(const char* name, TDateTime value) { return Text(name, FormatIsoDateTime(value)); }

    // Runs a statement that returns no rows; the number of rows it changed.
    int Execute() {
        if (sqlite3_step(statement_) != SQLITE_DONE) {
            Fail();
        }
        return sqlite3_changes(db_);
    }

    // The first column of the first row as a date-time; zero for no row or NULL.
    TDateTime FirstDateTime() {
        const int result = sqlite3_step(statement_);
        if (result == SQLITE_DONE || (result == SQLITE_ROW && sqlite3_column_type(statement_, 0) == SQLITE_NULL)) {
            return 0;
        }
        if (result != SQLITE_ROW) {
            Fail();
        }
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, 0));
        const std::string value = text ? text : "";
        if (const auto parsed = ParseIsoDateTime(value)) {
            return *parsed;
        }
        throw std::runtime_error("'" + value + "' is not a valid date and time");
    }

private:
    int Index(const char* name) {
        const int index = sqlite3_bind_parameter_index(statement_, name);
        if (index == 0) {
            throw std::logic_error(std::string("no parameter ") + name);
        }
        return index;
    }
    Statement& Check(int result) {
        if (result != SQLITE_OK) {
            Fail();
        }
        return *this;
    }
    [[noreturn]] void Fail() { throw std::runtime_error(sqlite3_errmsg(db_)); }

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace

void TDoorlockRecordManager::Closer::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

TDoorlockRecordManager::TDoorlockRecordManager(TLogFile& log) : log_(log) {}

TDoorlockRecordManager::~TDoorlockRecordManager() = default;

void TDoorlockRecordManager::Open(const std::string& databasePath) {
    std::lock_guard lock(mutex_);
    databasePath_ = databasePath;
    db_.reset();
    Connect();
}

void TDoorlockRecordManager::Connect() {
    sqlite3* raw = nullptr;
    const int result = sqlite3_open_v2(databasePath_.c_str(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::unique_ptr<sqlite3, Closer> db(raw);
    if (result != SQLITE_OK) {
        throw std::runtime_error(db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(result));
    }
    sqlite3_busy_timeout(db.get(), 5000);
    // WAL with a full sync at every commit: a journal row is on disk before the reply goes out.
    char* error = nullptr;
    if (sqlite3_exec(db.get(), "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr,
                     &error) != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errmsg(db.get());
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
    db_ = std::move(db);
}

template <typename Operation>
bool TDoorlockRecordManager::Guarded(Operation&& operation) {
    try {
        if (!db_) {
            Connect();
        }
        operation(db_.get());
        return true;
    } catch (const std::exception& error) {
        log_.WriteLog(error.what());
        return false;
    }
}

TDateTime TDoorlockRecordManager::GetLastCheckInTime(const std::string& roomNo) {
    std::lock_guard lock(mutex_);
    TDateTime value = 0;
    Guarded([&](sqlite3* db) {
        value = Statement(db, kSelectLastCheckInTime).Text(":RoomNo", roomNo).FirstDateTime();
    });
    return value;
}

void TDoorlockRecordManager::UpdateLastCheckInTime(const std::string& roomNo, TDateTime lastCheckInTime) {
    std::lock_guard lock(mutex_);
    int changed = -1;
    Guarded([&](sqlite3* db) {
        changed = Statement(db, kUpdateLastCheckInTime)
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

void TDoorlockRecordManager::InsertRoomLocked(const std::string& roomNo, TDateTime lastCheckInTime) {
    const bool inserted = Guarded([&](sqlite3* db) {
        Statement(db, kInsertRoom).Text(":RoomNo", roomNo).DateTime(":LastCheckInTime", lastCheckInTime).Execute();
    });
    if (inserted) {
        log_.WriteLog("新建房间" + roomNo);
    }
}

void TDoorlockRecordManager::AddIssueCardRecord(const std::string& registerId, const std::string& cardNo,
                                                const std::string& roomNo, int32_t cardType,
                                                TDateTime lastCheckInTime, TDateTime checkInTime,
                                                TDateTime checkOutTime, bool isCopy,
                                                const std::string& guestName, TDateTime opratingTime) {
    std::lock_guard lock(mutex_);
    Guarded([&](sqlite3* db) {
        Statement(db, kAddIssueCardRecord)
            .Text(":RegisterId", registerId)
            .Text(":CardNo", cardNo)
            .Text(":RoomNo", roomNo)
            .Integer(":CardType", cardType)
            .DateTime(":LastCheckInTime", lastCheckInTime)
            .DateTime(":CheckInTime", checkInTime)
            .DateTime(":CheckOutTime", checkOutTime)
            .Boolean(":IsCopy", isCopy)
            .Text(":GuestName", guestName)
            .DateTime(":OpratingTime", opratingTime)
            .Execute();
    });
}
