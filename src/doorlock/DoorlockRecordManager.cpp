/*
 * Keeps the door-lock records behind a replaceable engine, with a pending journal file for issue
 * records that cannot reach the store. Each public operation takes the mutex and runs through
 * Guarded. Guarded reconnects an unusable engine, first moves any journal rows into the store,
 * then runs the operation, turning an exception into a log line and a false result. While journal
 * rows may still be waiting, new issue records are appended behind them, so their order is kept.
 * lost_ and everConnected_ make the log report each loss of the store once and each recovery once.
 */
#include "doorlock/DoorlockRecordManager.h"

#include "doorlock/SqliteRecordEngine.h"

#include <iostream>
#include <stdexcept>
#include <vector>

TDoorlockRecordManager::TDoorlockRecordManager(TLogFile& log)
    : log_(log), engine_(std::make_unique<TSqliteRecordEngine>(log, "")) {}

TDoorlockRecordManager::~TDoorlockRecordManager() = default;

void TDoorlockRecordManager::Open(const std::string& databasePath) {
    // The journal sits beside the database: its path is the database path with kPendingSuffix
    // appended.
    Open(std::make_unique<TSqliteRecordEngine>(log_, databasePath), databasePath + kPendingSuffix);
}

void TDoorlockRecordManager::Open(std::unique_ptr<TRecordEngine> engine,
                                  const std::string& pendingPath) {
    std::lock_guard lock(mutex_);
    engine_ = std::move(engine);
    pending_ = TPendingJournal(pendingPath);
    // The journal may hold rows until MovePendingRows has looked. Clearing lost_ means this first
    // connection logs no recovery.
    pendingMayExist_ = true;
    everConnected_ = false;
    lost_ = false;
    try {
        // Counted before connecting: rows stay waiting when the store cannot be reached.
        const auto contents = pending_.Read();
        // No contents means no journal, counted as zero rows.
        pendingRows_ = contents ? contents->rows.size() : 0;
    } catch (const std::exception&) {
        // Unreadable: the move below says so in the log.
    }
    try {
        ConnectAndNote();
    } catch (const std::exception&) {
        lost_ = true;  // the caller logs why; the log says when the store is reached
        // Rethrown so the caller sees the failure. Because lost_ is set, a later successful
        // connect logs the recovery.
        throw;
    }
    try {
        // A failed move is only logged. The store is open, and pendingMayExist_ stays true, so the
        // next Guarded call tries the move again.
        MovePendingRows();
    } catch (const std::exception& error) {
        log_.WriteLog(error.what());
    }
}

std::optional<std::string> TDoorlockRecordManager::Check(const std::string& databasePath) {
    return TSqliteRecordEngine::Check(databasePath);
}

void TDoorlockRecordManager::ConnectAndNote() {
    engine_->Connect();
    if (lost_) {
        log_.WriteLog("记录库 " + engine_->Name() + " 已恢复连接");
    }
    everConnected_ = true;
    lost_ = false;
}

// Said once per loss, beside each failed operation's own line: a store that has gone stays
// quiet in the log apart from those, and says when it is back.
void TDoorlockRecordManager::NoteLossIfAny() {
    // Logs only after a first connection, and once per loss: lost_ stays true until ConnectAndNote
    // succeeds.
    if (everConnected_ && !lost_ && !engine_->Usable()) {
        lost_ = true;
        log_.WriteLog("记录库 " + engine_->Name() +
                      " 连接中断, 每次操作时重连; 发卡记录先存入待写文件 " + pending_.Path());
    }
}

template <typename Operation>
bool TDoorlockRecordManager::Guarded(Operation&& operation) {
    try {
        if (!engine_->Usable()) {
            ConnectAndNote();
        }
        // Journal rows are moved before the operation, so a record the operation writes lands
        // after them.
        if (pendingMayExist_) {
            try {
                MovePendingRows();
            } catch (const std::exception& error) {
                log_.WriteLog(error.what());  // they stay in their file, and stay first
            }
        }
        operation(*engine_);
        return true;
    } catch (const std::exception& error) {
        log_.WriteLog(error.what());
        NoteLossIfAny();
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
    // Rows a crash kept in their file after they had gone into the store are not written twice.
    if (!rows.empty() && engine_->HoldsRecords(rows)) {
        log_.WriteLog("待写文件 " + pending_.Path() + " 中的 " + std::to_string(rows.size()) +
                      " 条发卡记录已在记录库中");
    } else if (!rows.empty()) {
        engine_->AddRecords(rows);
        log_.WriteLog("待写文件 " + pending_.Path() + " 中的 " + std::to_string(rows.size()) +
                      " 条发卡记录已写入记录库");
    }
    // Also reached when every line was unreadable: those lines have been logged and are dropped
    // with the file.
    pending_.Remove();
    pendingMayExist_ = false;
    pendingRows_ = 0;
}

void TDoorlockRecordManager::KeepPending(const TIssueCardRecord& record) {
    std::string error;
    // With an empty journal path or a failed append, the record survives only in the alarm text.
    if (!pending_.Path().empty() && pending_.Append(record, error)) {
        pendingMayExist_ = true;
        // With pendingMayExist_ set, later records also go to the journal behind this one until a
        // move succeeds.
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
    // 0 is returned when the room has no stored time, when the text does not parse, or when the
    // store fails.
    TDateTime value = 0;
    Guarded([&](TRecordEngine& engine) {
        const auto text = engine.LastCheckInTime(roomNo);
        if (!text) {
            return;
        }
        if (const auto parsed = ParseIsoDateTime(*text)) {
            value = *parsed;
        } else {
            log_.WriteLog("房间" + roomNo + "存储的入住时间 '" + *text +
                          "' 无法读取, 由下一张新卡的时间替换");
        }
    });
    return value;
}

std::optional<TIssueCardRecord> TDoorlockRecordManager::FindCardIssue(const std::string& cardNo) {
    std::lock_guard lock(mutex_);
    std::optional<TIssueCardRecord> found;
    Guarded([&](TRecordEngine& engine) { found = engine.FindCardIssue(cardNo); });
    return found;
}

bool TDoorlockRecordManager::HasRoom(const std::string& roomNo) {
    std::lock_guard lock(mutex_);
    bool found = false;
    Guarded([&](TRecordEngine& engine) { found = engine.HasRoom(roomNo); });
    return found;
}

void TDoorlockRecordManager::UpdateLastCheckInTime(const std::string& roomNo,
                                                   TDateTime lastCheckInTime) {
    std::lock_guard lock(mutex_);
    bool inserted = false;
    Guarded([&](TRecordEngine& engine) {
        inserted = engine.SetLastCheckInTime(roomNo, lastCheckInTime);
    });
    // Logged outside Guarded, and only when the engine reports a new room row.
    if (inserted) {
        log_.WriteLog("新建房间" + roomNo);
    }
}

void TDoorlockRecordManager::InsertRoom(const std::string& roomNo, TDateTime lastCheckInTime) {
    std::lock_guard lock(mutex_);
    bool inserted = false;
    Guarded([&](TRecordEngine& engine) { inserted = engine.InsertRoom(roomNo, lastCheckInTime); });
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
    Guarded([&](TRecordEngine& engine) {
        // While rows may wait, the operation writes nothing and the record goes to the journal
        // behind them. Guarded has just tried to move those rows, so this happens only when that
        // move failed.
        if (!pendingMayExist_) {  // rows still waiting go in first
            engine.AddRecord(record);
            stored = true;
        }
    });
    // stored stays false both when Guarded failed and when rows were waiting. In either case the
    // record is appended to the journal.
    if (!stored) {
        KeepPending(record);
    }
}
