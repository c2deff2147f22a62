#pragma once

#include "doorlock/IssueCardRecord.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Which cards of the journal are shown: every one, new cards only (IsCopy not 1), or duplicates
// only (IsCopy 1).
enum class TJournalKind { Any, NewCards, Copies };

// What the operator asks of the card journal. An empty text or an absent day lets every row
// through; the fields that are set must all hold.
struct TJournalFilter {
    // Text contained anywhere in RoomNo and in GuestName: taken literally (a % or _ is just that
    // character), ASCII letters in either case.
    std::string room{};
    std::string guest{};
    // The first and the last day of OpratingTime shown, both whole days.
    std::optional<std::chrono::year_month_day> from{};
    std::optional<std::chrono::year_month_day> to{};
    TJournalKind kind = TJournalKind::Any;
};

// The card journal (T_IssueCardRecord) as the operator reads it, whatever engine keeps it. Rows
// come newest first: by OpratingTime, the later-written of two equal times first, rows without a
// time last. Every failure throws std::runtime_error naming the store. One thread at a time.
class TJournalQuery {
public:
    virtual ~TJournalQuery() = default;

    // How many rows the filter lets through.
    virtual size_t Count(const TJournalFilter& filter) = 0;
    // At most limit of those rows, from the offset-th on (0 is the newest); none past the end.
    // A date-time that is missing or unreadable in the store reads as zero.
    virtual std::vector<TIssueCardRecord> Page(const TJournalFilter& filter, size_t offset,
                                               size_t limit) = 0;

    // From here until EndSnapshot, Count and Page read the journal as it was now: rows written
    // meanwhile are not seen, so pages read one after another fit together.
    virtual void BeginSnapshot() = 0;
    // Back to the live journal; never throws, and does nothing without a snapshot.
    virtual void EndSnapshot() noexcept = 0;
};

// Holds a query's snapshot while it lives.
class TJournalSnapshot {
public:
    explicit TJournalSnapshot(TJournalQuery& query) : query_(query) { query_.BeginSnapshot(); }
    ~TJournalSnapshot() { query_.EndSnapshot(); }
    TJournalSnapshot(const TJournalSnapshot&) = delete;
    TJournalSnapshot& operator=(const TJournalSnapshot&) = delete;

private:
    TJournalQuery& query_;
};

class TStoreOption;

// The journal of the store the settings choose: the file Client.db of the data directory (ending
// in '/'), or the PostgreSQL database. Throws std::runtime_error naming the store when it cannot
// be read.
std::unique_ptr<TJournalQuery> OpenJournalQuery(const TStoreOption& option,
                                                const std::string& dataDirectory);

// A day written "YYYY-MM-DD"; nothing for any other text or a day the calendar lacks.
std::optional<std::chrono::year_month_day> ParseDay(std::string_view text);
// The day as "YYYY-MM-DD".
std::string FormatDay(std::chrono::year_month_day day);
