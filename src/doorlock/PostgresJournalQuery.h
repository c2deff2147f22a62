#pragma once

#include "doorlock/JournalQuery.h"
#include "doorlock/PostgresConnection.h"

#include <string>

// The card journal of a record store on PostgreSQL, through a read-only connection of its own.
// It reads as TSqliteJournalQuery does: rows without a time last, the later-written of two equal
// times first (the insertion-order column), a text filter taken literally with ASCII letters in
// either case. The filter goes into the statements only as parameters.
class TPostgresJournalQuery final : public TJournalQuery {
public:
    // Connects. Throws std::runtime_error naming the host and database when it cannot, or the
    // database holds no record store.
    explicit TPostgresJournalQuery(const std::string& connection);
    ~TPostgresJournalQuery() override;
    TPostgresJournalQuery(const TPostgresJournalQuery&) = delete;
    TPostgresJournalQuery& operator=(const TPostgresJournalQuery&) = delete;

    size_t Count(const TJournalFilter& filter) override;
    std::vector<TIssueCardRecord> Page(const TJournalFilter& filter, size_t offset,
                                       size_t limit) override;
    // A repeatable-read transaction: its snapshot is the one view every read sees until the end.
    void BeginSnapshot() override;
    void EndSnapshot() noexcept override;

private:
    // Runs the operation; a failure is thrown again with the store's name before it.
    template <typename Operation>
    auto Named(Operation&& operation);

    std::string name_;
    TPgConnection db_;
    bool inSnapshot_ = false;
};
