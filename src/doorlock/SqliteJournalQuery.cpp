#include "doorlock/SqliteJournalQuery.h"

#include "doorlock/SqliteStatement.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

// Each condition holds when its parameter is NULL, so one statement serves every filter. A day
// range is a range of the stored text ("YYYY-MM-DD HH:MM:SS.SSS" sorts as it reads), so an index
// on OpratingTime would serve it, though none is needed.
const std::string kWhere =
    " where (:Room is null or RoomNo like :Room escape '\\')"
    " and (:Guest is null or GuestName like :Guest escape '\\')"
    " and (:From is null or OpratingTime >= :From)"
    " and (:To is null or OpratingTime < :To)"
    " and (:Copy is null or (IsCopy is 1) = :Copy)";

const std::string kCount = "select count(*) from T_IssueCardRecord" + kWhere;

// Only the sort keys go through the sort, which must see every row that passes (no index is
// asked of the store); the page's few whole rows are fetched by rowid afterwards.
const std::string kPage =
    "select RegisterId, CardNo, RoomNo, CardType, LastCheckInTime, CheckInTime, CheckOutTime, "
    "IsCopy, GuestName, OpratingTime from T_IssueCardRecord where rowid in (select rowid from "
    "T_IssueCardRecord" +
    kWhere +
    " order by OpratingTime desc, rowid desc limit :Limit offset :Offset)"
    " order by OpratingTime desc, rowid desc";

// The user's text as a LIKE pattern that finds it anywhere, its own % and _ matching only
// themselves.
std::string ContainsPattern(const std::string& text) {
    std::string pattern = "%";
    for (const char c : text) {
        if (c == '%' || c == '_' || c == '\\') {
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern + "%";
}

void BindFilter(TSqliteStatement& statement, const TJournalFilter& filter) {
    const auto contains = [&statement](const char* name, const std::string& text) {
        if (text.empty()) {
            statement.Null(name);
        } else {
            statement.Text(name, ContainsPattern(text));
        }
    };
    contains(":Room", filter.room);
    contains(":Guest", filter.guest);
    if (filter.from) {
        statement.Text(":From", FormatDay(*filter.from));
    } else {
        statement.Null(":From");
    }
    // A date-time goes on from its day with ' ' or 'T', so every time of the last day sorts
    // before the day with '~' (the highest printable ASCII) after it, and the next day does not.
    if (filter.to) {
        statement.Text(":To", FormatDay(*filter.to) + "~");
    } else {
        statement.Null(":To");
    }
    if (filter.kind == TJournalKind::Any) {
        statement.Null(":Copy");
    } else {
        statement.Boolean(":Copy", filter.kind == TJournalKind::Copies);
    }
}

int64_t ToInt64(size_t value) {
    constexpr auto kMost = static_cast<size_t>(std::numeric_limits<int64_t>::max());
    return static_cast<int64_t>(value < kMost ? value : kMost);
}

TDateTime DateTimeAt(const TSqliteStatement& row, int column) {
    return ParseIsoDateTime(row.ColumnText(column)).value_or(0);
}

}  // namespace

void TSqliteJournalQuery::Closer::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

template <typename Operation>
auto TSqliteJournalQuery::Named(Operation&& operation) {
    try {
        return operation();
    } catch (const std::exception& error) {
        throw std::runtime_error(path_ + ": " + error.what());
    }
}

TSqliteJournalQuery::TSqliteJournalQuery(const std::string& databasePath) : path_(databasePath) {
    sqlite3* raw = nullptr;
    const int result =
        sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    db_.reset(raw);
    if (result != SQLITE_OK) {
        std::string message = db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(result);
        if (const int error = db_ ? sqlite3_system_errno(db_.get()) : 0) {
            message += std::string(" (") + std::strerror(error) + ")";
        }
        throw std::runtime_error(path_ + ": " + message);
    }
    // A reader waits out the moments a writer holds WAL's own locks (its recovery after a crash).
    sqlite3_busy_timeout(db_.get(), 5000);
    Named([this] {
        // The sort for a page holds a key of every row that passes (a few MiB for 100,000): in
        // memory, not spilled to temporary files. A setting of the connection, not of the file.
        TSqliteStatement::Run(db_.get(), "PRAGMA temp_store=MEMORY");
        TSqliteStatement table(db_.get(),
                               "select count(*) from sqlite_master where type='table' and "
                               "name='T_IssueCardRecord'");
        if (!table.Next() || table.ColumnInteger(0) == 0) {
            throw std::runtime_error("holds no card journal (no table T_IssueCardRecord)");
        }
        TSqliteStatement columns(db_.get(), kPage.c_str());  // fails on a missing column
    });
}

TSqliteJournalQuery::~TSqliteJournalQuery() {
    EndSnapshot();
}

size_t TSqliteJournalQuery::Count(const TJournalFilter& filter) {
    return Named([&] {
        TSqliteStatement count(db_.get(), kCount.c_str());
        BindFilter(count, filter);
        return count.Next() ? static_cast<size_t>(count.ColumnInteger(0)) : size_t{0};
    });
}

std::vector<TIssueCardRecord> TSqliteJournalQuery::Page(const TJournalFilter& filter, size_t offset,
                                                        size_t limit) {
    return Named([&] {
        TSqliteStatement page(db_.get(), kPage.c_str());
        BindFilter(page, filter);
        page.Integer64(":Limit", ToInt64(limit)).Integer64(":Offset", ToInt64(offset));
        std::vector<TIssueCardRecord> rows;
        while (page.Next()) {
            TIssueCardRecord& row = rows.emplace_back();
            row.registerId = page.ColumnText(0);
            row.cardNo = page.ColumnText(1);
            row.roomNo = page.ColumnText(2);
            row.cardType = static_cast<int32_t>(page.ColumnInteger(3));
            row.lastCheckInTime = DateTimeAt(page, 4);
            row.checkInTime = DateTimeAt(page, 5);
            row.checkOutTime = DateTimeAt(page, 6);
            row.isCopy = page.ColumnInteger(7) == 1;
            row.guestName = page.ColumnText(8);
            row.opratingTime = DateTimeAt(page, 9);
        }
        return rows;
    });
}

void TSqliteJournalQuery::BeginSnapshot() {
    if (inSnapshot_) {
        return;
    }
    Named([this] {
        TSqliteStatement::Run(db_.get(), "BEGIN");
        try {
            // A deferred transaction takes its view at its first read, not at BEGIN.
            TSqliteStatement(db_.get(), "select 1 from T_IssueCardRecord limit 1").Next();
        } catch (...) {
            sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    });
    inSnapshot_ = true;
}

void TSqliteJournalQuery::EndSnapshot() noexcept {
    if (!inSnapshot_) {
        return;
    }
    inSnapshot_ = false;
    if (sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}
