#pragma once

#include "doorlock/JournalQuery.h"

#include <QAbstractTableModel>

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

// The card journal as a table for a view, newest first: it knows how many rows the filter lets
// through and keeps only a few pages of them. A row the view asks for that is not kept reads as
// empty while its page is read on a worker thread; the page fills in when it arrives. One read at a
// time, the latest page asked for first, so a fast scroll reads only the pages it stops at.
//
// Each Load reads within a snapshot of the journal held until the next Load, so the count and
// every page fit together while the server goes on writing; Load again to see the new cards. It
// only reads, through its own read-only connection, and so never waits on the encoder queue: a WAL
// reader neither blocks the server's writes nor is blocked by them.
class TJournalModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPageSize = 200;
    static constexpr size_t kKeptPages = 6;
    static constexpr int kColumnCount = 10;

    // Takes over the query, which from now on is used on worker threads only, one read at a time.
    // Shows no rows until Load.
    explicit TJournalModel(std::unique_ptr<TJournalQuery> query, QObject* parent = nullptr);
    // Does not wait for a read under way: that read keeps the query alive until it ends.
    ~TJournalModel() override;

    // Shows the journal as it is now with this filter: no rows until the count arrives (Counted,
    // or Failed with the store's error).
    void Load(const TJournalFilter& filter);
    const TJournalFilter& Filter() const { return filter_; }
    // Between Load and its count.
    bool Counting() const { return counting_; }
    // The row when its page is kept; nullptr otherwise (it is not asked for).
    const TIssueCardRecord* Row(int row) const;
    // Pages read from the store since the model was made: what a test checks to see that only
    // the pages looked at were read.
    size_t PagesRead() const { return pagesRead_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    void Counted(int rows);
    void PageArrived(int firstRow, int lastRow);
    // A read failed; the text names the store. No more pages are asked for until the next Load.
    void Failed(const QString& message);

private:
    struct Page {
        int number = 0;
        std::vector<TIssueCardRecord> rows;
    };
    struct Outcome;

    // Asks for the page unless it is kept or being read.
    void Want(int page);
    // Starts the next read when none is under way: the count, else the latest page asked for.
    void ReadNext();
    void Arrived(const Outcome& outcome);

    std::shared_ptr<TJournalQuery> query_;
    TJournalFilter filter_{};
    unsigned generation_ = 0;  // which Load a read belongs to
    int count_ = 0;
    bool counting_ = false;
    bool failed_ = false;
    size_t pagesRead_ = 0;
    std::deque<Page> kept_;   // the oldest read first
    std::deque<int> wanted_;  // latest last
    bool countWanted_ = false;
    bool reading_ = false;
    int readingPage_ = -1;
};
