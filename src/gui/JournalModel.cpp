/*
 * Implements the paged journal model. Load resets the table and queues a count. ReadNext runs at
 * most one read at a time on a worker thread through the shared query, preferring a pending count
 * over the most recent page asked for. Arrived stores the result and starts the next read. data()
 * returns nothing for a row whose page is not kept and asks for that page through Want; a
 * generation number ties each read to its Load, so answers to an older Load are dropped.
 */
#include "gui/JournalModel.h"

#include <QFutureWatcher>
#include <QtConcurrent>

#include <algorithm>
#include <exception>
#include <limits>
#include <string>

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// As the CSV writes it: to the second, empty when unknown.
QString TimeText(TDateTime value) {
    // A zero TDateTime means an unknown time and shows as an empty cell.
    return value == 0 ? QString() : Text(FormatDateTime(value));
}

}  // namespace

// What a read on the worker thread brings back: the count (page -1) or a page, or the error.
struct TJournalModel::Outcome {
    // Copied from generation_ when the read starts; Arrived compares it to drop stale answers.
    unsigned generation = 0;
    // -1 marks the count read; 0 and above is a page number.
    int page = -1;
    size_t count = 0;
    std::vector<TIssueCardRecord> rows;
    std::string error;
};

TJournalModel::TJournalModel(std::unique_ptr<TJournalQuery> query, QObject* parent)
    : QAbstractTableModel(parent), query_(std::move(query)) {}

TJournalModel::~TJournalModel() = default;

// The reset shows zero rows until the count arrives, and bumping generation_ marks any read
// already under way as stale. That read still finishes; until it does, reading_ blocks ReadNext,
// and Arrived then starts the queued count.
void TJournalModel::Load(const TJournalFilter& filter) {
    beginResetModel();
    filter_ = filter;
    ++generation_;
    count_ = 0;
    counting_ = true;
    failed_ = false;
    kept_.clear();
    wanted_.clear();
    countWanted_ = true;
    endResetModel();
    ReadNext();
}

// The page is row / kPageSize and the place in it is row % kPageSize; row 450 is page 2, place 50.
// A past-the-end place in a short last page gives nullptr. The search is linear over at most
// kKeptPages pages.
const TIssueCardRecord* TJournalModel::Row(int row) const {
    const int number = row / kPageSize;
    for (const Page& page : kept_) {
        const size_t at = static_cast<size_t>(row % kPageSize);
        if (page.number == number && at < page.rows.size()) {
            return &page.rows[at];
        }
    }
    return nullptr;
}

int TJournalModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count_;
}

int TJournalModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant TJournalModel::data(const QModelIndex& index, int role) const {
    // Rows at or past count_ and roles other than display give an empty value without asking for a
    // page.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= count_) {
        return {};
    }
    const TIssueCardRecord* row = Row(index.row());
    if (!row) {
        // The view asks while it paints, through this const function; asking for the page is
        // the one change it makes, and it shows nothing new until the page arrives.
        const_cast<TJournalModel*>(this)->Want(index.row() / kPageSize);
        return {};
    }
    switch (index.column()) {
        case 0:
            return Text(row->registerId);
        case 1:
            return Text(row->cardNo);
        case 2:
            return Text(row->roomNo);
        case 3:
            // The card type goes into the QVariant as its own value, not as text.
            return row->cardType;
        case 4:
            return TimeText(row->lastCheckInTime);
        case 5:
            return TimeText(row->checkInTime);
        case 6:
            return TimeText(row->checkOutTime);
        case 7:
            return row->isCopy ? tr("是") : tr("否");
        case 8:
            return Text(row->guestName);
        case 9:
            return TimeText(row->opratingTime);
        default:
            return {};
    }
}

QVariant TJournalModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
        case 0:
            return tr("登记号");
        case 1:
            return tr("卡号");
        case 2:
            return tr("房号");
        case 3:
            return tr("卡类型");
        case 4:
            return tr("上次入住时间");
        case 5:
            return tr("入住时间");
        case 6:
            return tr("离店时间");
        case 7:
            return tr("补卡");
        case 8:
            return tr("客人姓名");
        case 9:
            return tr("操作时间");
        default:
            return {};
    }
}

void TJournalModel::Want(int page) {
    // Nothing is asked while counting (count_ is 0 then) or after a failure until the next Load.
    // The page already being read is not asked for again.
    if (failed_ || counting_ || (reading_ && readingPage_ == page)) {
        return;
    }
    const auto kept = std::find_if(kept_.begin(), kept_.end(),
                                   [page](const Page& p) { return p.number == page; });
    if (kept != kept_.end()) {
        return;
    }
    // The latest wish goes last; the oldest are forgotten, as the view has moved on from them.
    std::erase(wanted_, page);
    wanted_.push_back(page);
    while (wanted_.size() > kKeptPages) {
        wanted_.pop_front();
    }
    ReadNext();
}

void TJournalModel::ReadNext() {
    if (reading_ || (!countWanted_ && wanted_.empty())) {
        return;
    }
    Outcome task;
    task.generation = generation_;
    // After Load, countWanted_ is set and wanted_ is empty, so the count always comes first. Pages
    // are taken from the back, newest wish first.
    if (countWanted_) {
        countWanted_ = false;
    } else {
        task.page = wanted_.back();
        wanted_.pop_back();
    }
    reading_ = true;
    readingPage_ = task.page;
    // The read holds the query, so it may outlive the model; it is the only one under way, so the
    // query is never used by two threads at once.
    auto read = [query = query_, filter = filter_, task] {
        Outcome result = task;
        try {
            if (task.page < 0) {
                // The count starts a new snapshot and ends the one from the previous Load, so this
                // Load's count and every page it reads see the same journal.
                query->EndSnapshot();
                query->BeginSnapshot();
                result.count = query->Count(filter);
            } else {
                // Offset is page times 200; page 3 reads up to 200 rows from offset 600.
                result.rows =
                    query->Page(filter, static_cast<size_t>(task.page) * kPageSize, kPageSize);
            }
        } catch (const std::exception& error) {
            result.error = error.what();
        }
        return result;
    };
    auto* watcher = new QFutureWatcher<Outcome>(this);
    connect(watcher, &QFutureWatcher<Outcome>::finished, this, [this, watcher] {
        watcher->deleteLater();
        Arrived(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(std::move(read)));
}

void TJournalModel::Arrived(const Outcome& outcome) {
    // Clearing the reading state first lets the ReadNext calls below start another read.
    reading_ = false;
    readingPage_ = -1;
    if (outcome.page >= 0) {
        // Counts every page read, stale ones included.
        ++pagesRead_;
    }
    if (outcome.generation != generation_) {
        ReadNext();  // the answer to an earlier Load
        return;
    }
    // A failure stops counting and drops all wishes. failed_ then blocks Want, and no next read
    // starts until a new Load.
    if (!outcome.error.empty()) {
        counting_ = false;
        failed_ = true;
        wanted_.clear();
        emit Failed(Text(outcome.error));
        return;
    }
    if (outcome.page < 0) {
        // rowCount returns int, so a larger count is clamped to INT_MAX.
        constexpr size_t kMostRows = static_cast<size_t>(std::numeric_limits<int>::max());
        // A reset instead of row insertion, because the view goes from no rows to the whole count.
        beginResetModel();
        count_ = static_cast<int>(std::min(outcome.count, kMostRows));
        counting_ = false;
        endResetModel();
        emit Counted(count_);
    } else {
        const int first = outcome.page * kPageSize;
        const int last = first + static_cast<int>(outcome.rows.size()) - 1;
        kept_.push_back(Page{outcome.page, outcome.rows});
        // At most six pages, 1200 rows, are held; the oldest read goes first.
        while (kept_.size() > kKeptPages) {
            kept_.pop_front();
        }
        // A page read past the end comes back empty and signals nothing.
        if (last >= first) {
            emit dataChanged(index(first, 0), index(last, kColumnCount - 1), {Qt::DisplayRole});
            emit PageArrived(first, last);
        }
    }
    ReadNext();
}
