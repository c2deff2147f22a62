#include "doorlock/PostgresRecordEngine.h"

#include <stdexcept>

namespace {

// Date-times are read as to_char(..., 'YYYY-MM-DD HH24:MI:SS.MS'): the store's own text form,
// as SQLite keeps it and the pending file writes it.
const char* const kSelectLastCheckInTime =
    "select to_char(LastCheckInTime, 'YYYY-MM-DD HH24:MI:SS.MS') from T_Room where RoomNo=$1";
const char* const kSelectRoom = "select 1 from T_Room where RoomNo=$1";
// Two servers setting one room at once leave one row, with the time written last. xmax is zero in
// a row version this statement inserted only: it tells a new room from an updated one for the log.
const char* const kUpsertRoom =
    "insert into T_Room(RoomNo, LastCheckInTime) values ($1, $2) on conflict (RoomNo) do update "
    "set LastCheckInTime = excluded.LastCheckInTime returning xmax = 0";
const char* const kInsertRoom =
    "insert into T_Room(RoomNo, LastCheckInTime) values ($1, $2) on conflict (RoomNo) do nothing "
    "returning 1";
const char* const kAddIssueCardRecord =
    "insert into T_IssueCardRecord(RegisterId, CardNo, RoomNo, CardType, LastCheckInTime, "
    "CheckInTime, CheckOutTime, IsCopy, GuestName, OpratingTime) "
    "values ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)";
const char* const kSelectCardIssue =
    "select RegisterId, RoomNo, GuestName, to_char(CheckInTime, 'YYYY-MM-DD HH24:MI:SS.MS'), "
    "to_char(CheckOutTime, 'YYYY-MM-DD HH24:MI:SS.MS'), IsCopy from T_IssueCardRecord "
    "where CardNo=$1 order by RowNo desc limit 1";
// Every column equal; the times as the values they were written with.
const char* const kCountRecord =
    "select count(*) from T_IssueCardRecord where RegisterId is not distinct from $1 "
    "and CardNo is not distinct from $2 and RoomNo is not distinct from $3 "
    "and CardType = $4::integer and LastCheckInTime = $5::timestamp "
    "and CheckInTime = $6::timestamp and CheckOutTime = $7::timestamp and IsCopy = $8::integer "
    "and GuestName is not distinct from $9 and OpratingTime = $10::timestamp";

TPgParameters RecordParameters(const TIssueCardRecord& r) {
    return {r.registerId,
            r.cardNo,
            r.roomNo,
            std::to_string(r.cardType),
            FormatIsoDateTime(r.lastCheckInTime),
            FormatIsoDateTime(r.checkInTime),
            FormatIsoDateTime(r.checkOutTime),
            r.isCopy ? "1" : "0",
            r.guestName,
            FormatIsoDateTime(r.opratingTime)};
}

}  // namespace

void CheckPostgresSchema(pg_conn* db, const std::string& name) {
    std::string found;
    try {
        const TPgResult version = ExecPostgres(db, "select Version from T_StoreVersion");
        found = version.Rows() == 1 ? version.Text(0, 0) : "";
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(name + ": 没有记录库的表 (" + error.what() +
                                 "); 请管理员用 psql -f " + TPostgresRecordEngine::kSchemaFile +
                                 " 建立");
    }
    if (found != std::to_string(TPostgresRecordEngine::kSchemaVersion)) {
        throw std::runtime_error(name + ": 记录库版本为 '" + found + "', 应为 " +
                                 std::to_string(TPostgresRecordEngine::kSchemaVersion));
    }
}

TPostgresRecordEngine::TPostgresRecordEngine(std::string connection)
    : connection_(std::move(connection)), name_(PostgresStoreName(connection_)) {}

std::optional<std::string> TPostgresRecordEngine::Check(const std::string& connection) {
    try {
        const TPgConnection db = ConnectPostgres(connection, "doorlockd --check");
        CheckPostgresSchema(db.get(), PostgresStoreName(connection));
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return std::nullopt;
}

bool TPostgresRecordEngine::Usable() {
    if (PostgresConnectionOk(db_.get())) {
        return true;
    }
    db_.reset();
    return false;
}

void TPostgresRecordEngine::Connect() {
    db_.reset();
    TPgConnection db = ConnectPostgres(connection_, "doorlockd");
    CheckPostgresSchema(db.get(), name_);
    db_ = std::move(db);
}

TPgResult TPostgresRecordEngine::Exec(const char* sql, const TPgParameters& parameters) {
    try {
        return ExecPostgres(db_.get(), sql, parameters);
    } catch (const std::runtime_error& error) {
        if (PostgresConnectionOk(db_.get())) {
            throw;
        }
        throw std::runtime_error(name_ + ": " + error.what());
    }
}

std::optional<std::string> TPostgresRecordEngine::LastCheckInTime(const std::string& roomNo) {
    const TPgResult row = Exec(kSelectLastCheckInTime, {roomNo});
    if (row.Rows() == 0 || row.IsNull(0, 0)) {
        return std::nullopt;
    }
    return row.Text(0, 0);
}

bool TPostgresRecordEngine::HasRoom(const std::string& roomNo) {
    return Exec(kSelectRoom, {roomNo}).Rows() > 0;
}

bool TPostgresRecordEngine::SetLastCheckInTime(const std::string& roomNo,
                                               TDateTime lastCheckInTime) {
    const TPgResult row = Exec(kUpsertRoom, {roomNo, FormatIsoDateTime(lastCheckInTime)});
    return row.Rows() == 1 && row.Text(0, 0) == "t";
}

bool TPostgresRecordEngine::InsertRoom(const std::string& roomNo, TDateTime lastCheckInTime) {
    return Exec(kInsertRoom, {roomNo, FormatIsoDateTime(lastCheckInTime)}).Rows() == 1;
}

void TPostgresRecordEngine::AddRecord(const TIssueCardRecord& record) {
    Exec(kAddIssueCardRecord, RecordParameters(record));
}

void TPostgresRecordEngine::AddRecords(const std::vector<TIssueCardRecord>& rows) {
    Exec("begin");
    try {
        for (const TIssueCardRecord& row : rows) {
            AddRecord(row);
        }
        Exec("commit");
    } catch (...) {
        if (PostgresConnectionOk(db_.get())) {
            try {
                ExecPostgres(db_.get(), "rollback");
            } catch (const std::runtime_error&) {
                // The first failure is the one to report.
            }
        }
        throw;
    }
}

// Other servers may have written since, so the rows need not be the newest; one of them is
// enough, as AddRecords wrote all or none, but each is looked for. Two rows equal in every column,
// the time of issue to the millisecond among them, are taken for one.
bool TPostgresRecordEngine::HoldsRecords(const std::vector<TIssueCardRecord>& rows) {
    for (const TIssueCardRecord& row : rows) {
        if (Exec(kCountRecord, RecordParameters(row)).Text(0, 0) == "0") {
            return false;
        }
    }
    return true;
}

std::optional<TIssueCardRecord> TPostgresRecordEngine::FindCardIssue(const std::string& cardNo) {
    const TPgResult select = Exec(kSelectCardIssue, {cardNo});
    if (select.Rows() == 0) {
        return std::nullopt;
    }
    TIssueCardRecord row;
    row.cardNo = cardNo;
    row.registerId = select.Text(0, 0);
    row.roomNo = select.Text(0, 1);
    row.guestName = select.Text(0, 2);
    row.checkInTime = ParseIsoDateTime(select.Text(0, 3)).value_or(0);
    row.checkOutTime = ParseIsoDateTime(select.Text(0, 4)).value_or(0);
    row.isCopy = select.Text(0, 5) == "1";
    return row;
}
