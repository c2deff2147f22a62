#pragma once

#include "host/LogFile.h"
#include "host/Option.h"
#include "lock/BaseDoorlock.h"

#include <functional>

// The Adel V9.1 encoder through the vendor's library. Keeps no state: every setting is read from
// TOption at the moment of the call, the session lives inside the library.
class TAdelV91Doorlock final : public TBaseDoorlock {
public:
    // showOptionsDialog: what ShowOptions shows (the desktop program's lock options); may be empty.
    TAdelV91Doorlock(const TOption& option, TLogFile& log,
                     std::function<void()> showOptionsDialog = {});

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

private:
    const TOption& option_;
    TLogFile& log_;
    std::function<void()> showOptionsDialog_;
};

// A library code as the log shows it: eight upper-case hexadecimal digits.
std::string LockCodeText(uint32_t code);
