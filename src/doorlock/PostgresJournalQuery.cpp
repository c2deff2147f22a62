#include "doorlock/PostgresJournalQuery.h"

#include "doorlock/PostgresRecordEngine.h"

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace {

// Each condition holds when its parameter is NULL, so one statement serves every filter. SQLite's
// LIKE folds ASCII letters only; ILIKE would fold every letter the locale knows, so both sides
// are folded by hand. A day range compares the time itself: the last day runs up to the next.
const std::string kWhere =
    " where ($1::text is null or translate(RoomNo, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', "
    "'abcdefghijklmnopqrstuvwxyz') like translate($1, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', "
    "'abcdefghijklmnopqrstuvwxyz') escape '\\')"
    " and ($2::text is null or translate(GuestName, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', "
    "'abcdefghijklmnopqrstuvwxyz') like translate($2, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', "
    "'abcdefghijklmnopqrstuvwxyz') escape '\\')"
    " and ($3::date is null or OpratingTime >= $3::date)"
    " and ($4::date is null or OpratingTime < $4::date + 1)"
    " and ($5::integer is null or (IsCopy is not distinct from 1) = ($5::integer = 1))";

const std::string kCount = "select count(*) from T_IssueCardRecord" + kWhere;

// SQLite puts NULL below every time, so newest first puts rows without one last.
const std::string kPage =
    "select RegisterId, CardNo, RoomNo, CardType, "
    "to_char(LastCheckInTime, 'YYYY-MM-DD HH24:MI:SS.MS'), "
    "to_char(CheckInTime, 'YYYY-MM-DD HH24:MI:SS.MS'), "
    "to_char(CheckOutTime, 'YYYY-MM-DD HH24:MI:SS.MS'), IsCopy, GuestName, "
    "to_char(OpratingTime, 'YYYY-MM-DD HH24:MI:SS.MS') from T_IssueCardRecord" +
    kWhere + " order by OpratingTime desc nulls last, RowNo desc limit $6 offset $7";

// The user's text as a LIKE pattern that finds it anywhere, its own % and _ matching only
// themselves.
std::optional<std::string> ContainsPattern(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::string pattern = "%";
    for (const char c : text) {
        if (c == '%' || c == '_' || c == '\\') {
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern + "%";
}

TPgParameters FilterParameters(const TJournalFilter& filter) {
    const auto day = [](const auto& value) -> std::optional<std::string> {
        return value ? std::optional(FormatDay(*value)) : std::nullopt;
    };
    std::optional<std::string> copy;
    if (filter.kind != TJournalKind::Any) {
        copy = filter.kind == TJournalKind::Copies ? "1" : "0";
    }
    return {ContainsPattern(filter.room), ContainsPattern(filter.guest), day(filter.from),
            day(filter.to), copy};
}

std::string Bound(size_t value) {
    constexpr auto kMost = static_cast<size_t>(std::numeric_limits<int64_t>::max());
    return std::to_string(value < kMost ? value : kMost);
}

}  // namespace

template <typename Operation>
auto TPostgresJournalQuery::Named(Operation&& operation) {
    try {
        return operation();
    } catch (const std::exception& error) {
        const std::string message = error.what();
        throw std::runtime_error(message.starts_with(name_) ? message : name_ + ": " + message);
    }
}

TPostgresJournalQuery::TPostgresJournalQuery(const std::string& connection)
    : name_(PostgresStoreName(connection)), db_(ConnectPostgres(connection, "doorlock journal")) {
    CheckPostgresSchema(db_.get(), name_);
    Named([this] {
        ExecPostgres(db_.get(), "set default_transaction_read_only = on");
        ExecPostgres(db_.get(), kCount.c_str(), FilterParameters({}));
    });
}

TPostgresJournalQuery::~TPostgresJournalQuery() {
    EndSnapshot();
}

size_t TPostgresJournalQuery::Count(const TJournalFilter& filter) {
    return Named([&] {
        const TPgResult count = ExecPostgres(db_.get(), kCount.c_str(), FilterParameters(filter));
        return static_cast<size_t>(std::stoull(count.Text(0, 0)));
    });
}

std::vector<TIssueCardRecord> TPostgresJournalQuery::Page(const TJournalFilter& filter,
                                                          size_t offset, size_t limit) {
    return Named([&] {
        TPgParameters parameters = FilterParameters(filter);
        parameters.push_back(Bound(limit));
        parameters.push_back(Bound(offset));
        const TPgResult page = ExecPostgres(db_.get(), kPage.c_str(), parameters);
        const auto time = [&page](int row, int column) {
            return ParseIsoDateTime(page.Text(row, column)).value_or(0);
        };
        std::vector<TIssueCardRecord> rows;
        for (int i = 0; i < page.Rows(); ++i) {
            TIssueCardRecord& row = rows.emplace_back();
            row.registerId = page.Text(i, 0);
            row.cardNo = page.Text(i, 1);
            row.roomNo = page.Text(i, 2);
            row.cardType = page.IsNull(i, 3) ? 0 : std::stoi(page.Text(i, 3));
            row.lastCheckInTime = time(i, 4);
            row.checkInTime = time(i, 5);
            row.checkOutTime = time(i, 6);
            row.isCopy = page.Text(i, 7) == "1";
            row.guestName = page.Text(i, 8);
            row.opratingTime = time(i, 9);
        }
        return rows;
    });
}

void TPostgresJournalQuery::BeginSnapshot() {
    if (inSnapshot_) {
        return;
    }
    Named([this] {
        ExecPostgres(db_.get(), "begin isolation level repeatable read read only");
        try {
            // The snapshot is taken at the first statement, not at begin.
            ExecPostgres(db_.get(), "select 1 from T_IssueCardRecord limit 1");
        } catch (...) {
            try {
                ExecPostgres(db_.get(), "rollback");
            } catch (const std::exception&) {
                // The first failure is the one to report.
            }
            throw;
        }
    });
    inSnapshot_ = true;
}

void TPostgresJournalQuery::EndSnapshot() noexcept {
    if (!inSnapshot_) {
        return;
    }
    inSnapshot_ = false;
    try {
        ExecPostgres(db_.get(), "rollback");  // it only read
    } catch (const std::exception&) {
        // A connection that has gone ended its transaction with it.
    }
}
