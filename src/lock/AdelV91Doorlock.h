#pragma once

#include "host/log/LogFile.h"
#include "host/settings/Option.h"
#include "lock/BaseDoorlock.h"

#include <atomic>
#include <chrono>
#include <functional>

// The Adel V9.1 encoder through the vendor's library. Every setting is read from TOption at the
// moment of the call; the session lives inside the library. A session that could not be opened
// (encoder unplugged, library refusing) is opened again by the next card operation, at most once
// per reopenInterval; one the operator closed stays closed until opened again.
class TAdelV91Doorlock final : public TBaseDoorlock {
public:
    static constexpr std::chrono::seconds kReopenInterval{10};

    // showOptionsDialog: what ShowOptions shows (the desktop program's lock options); may be empty.
    TAdelV91Doorlock(const TOption& option, TLogFile& log,
                     std::function<void()> showOptionsDialog = {},
                     std::chrono::steady_clock::duration reopenInterval = kReopenInterval);

    void ShowOptions() override;
    bool Open() override;
    void Beep() override;
    // Ends the session; true whatever happened.
    bool Close() override;
    bool IssueCard(const std::string& registerId, const std::string& buildingCode,
                   const std::string& floorCode, const std::string& roomNo,
                   const std::string& guestName, TDateTime startTime, TDateTime startTime2,
                   TDateTime endTime, TDateTime endTime2, bool isCopy, int64_t& cardNo) override;
    bool ReadCard(int64_t& cardNo) override;
    bool EraseCard() override;
    uint32_t LastCode() const override { return lastCode_; }
    bool SessionOpen() const override { return session_ == TSession::Open; }

private:
    enum class TSession { NotOpened, Open, OpenFailed, Closed };

    void ReopenIfOpenFailed();

    const TOption& option_;
    TLogFile& log_;
    std::function<void()> showOptionsDialog_;
    std::chrono::steady_clock::duration reopenInterval_;
    // Written on the encoder queue (and at start-up and shut-down); read by SessionOpen anywhere.
    std::atomic<TSession> session_ = TSession::NotOpened;
    std::chrono::steady_clock::time_point lastOpen_;
    uint32_t lastCode_ = 0;
};

// A library code as the log shows it: eight upper-case hexadecimal digits.
std::string LockCodeText(uint32_t code);
