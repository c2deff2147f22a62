#pragma once

#include "doorlock/JournalQuery.h"

#include <memory>
#include <string>

struct sqlite3;

// The card journal of a record store, "Client.db", through a read-only connection of its own: it
// never changes the file, and reads while the server writes (WAL). The filter goes into the
// statements only as bound parameters.
class TSqliteJournalQuery final : public TJournalQuery {
public:
    // Opens the file read-only. Throws std::runtime_error naming it when it cannot be opened or
    // holds no journal (the table T_IssueCardRecord with its columns); never creates it.
    explicit TSqliteJournalQuery(const std::string& databasePath);
    ~TSqliteJournalQuery() override;
    TSqliteJournalQuery(const TSqliteJournalQuery&) = delete;
    TSqliteJournalQuery& operator=(const TSqliteJournalQuery&) = delete;

    size_t Count(const TJournalFilter& filter) override;
    std::vector<TIssueCardRecord> Page(const TJournalFilter& filter, size_t offset,
                                       size_t limit) override;
    // A read transaction held open: WAL keeps its view for it while the server goes on writing.
    void BeginSnapshot() override;
    void EndSnapshot() noexcept override;

private:
    struct Closer {
        void operator()(sqlite3* db) const;
    };

    // Runs the operation; a failure is thrown again with the file's name before it.
    template <typename Operation>
    auto Named(Operation&& operation);

    std::string path_;
    std::unique_ptr<sqlite3, Closer> db_;
    bool inSnapshot_ = false;
};
