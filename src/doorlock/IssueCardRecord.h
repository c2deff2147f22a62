#pragma once

#include "host/text/DateTime.h"

#include <cstdint>
#include <string>

// One row of the card-issue journal, T_IssueCardRecord, with its columns in table order.
struct TIssueCardRecord {
    std::string registerId;
    std::string cardNo;
    std::string roomNo;
    int32_t cardType = 1;
    TDateTime lastCheckInTime = 0;
    TDateTime checkInTime = 0;
    TDateTime checkOutTime = 0;
    bool isCopy = false;
    std::string guestName;
    TDateTime opratingTime = 0;
};
