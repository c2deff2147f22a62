#pragma once

#include "host/text/DateTime.h"

#include <cstdint>
#include <string>

// The key-card encoder as the rest of the system sees it. Every operation reports success as
// true and writes its own log lines; none throws. This base does nothing and answers false.
class TBaseDoorlock {
public:
    virtual ~TBaseDoorlock() = default;

    virtual void ShowOptions() {}
    virtual bool Open() { return false; }
    virtual void Beep() {}
    virtual bool Close() { return false; }
    // Erases the card, then writes a new card or, when isCopy, a duplicate. Texts are UTF-8. The
    // caller sets cardNo to 0; after a write it holds the card's number.
    virtual bool IssueCard(const std::string& registerId, const std::string& buildingCode,
                           const std::string& floorCode, const std::string& roomNo,
                           const std::string& guestName, TDateTime startTime, TDateTime startTime2,
                           TDateTime endTime, TDateTime endTime2, bool isCopy, int64_t& cardNo) {
        (void)registerId, (void)buildingCode, (void)floorCode, (void)roomNo, (void)guestName;
        (void)startTime, (void)startTime2, (void)endTime, (void)endTime2, (void)isCopy,
            (void)cardNo;
        return false;
    }
    // On success cardNo holds the number of the card on the encoder; on failure it is untouched.
    virtual bool ReadCard(int64_t& cardNo) {
        (void)cardNo;
        return false;
    }
    virtual bool EraseCard() { return false; }
    // The encoder library's code from the last card operation, 0 after a success: what a
    // protocol that tells "try again" from "cannot be done" needs to know.
    virtual uint32_t LastCode() const { return 0; }
    // Whether a session with the encoder is open now; from any thread, for a status display.
    virtual bool SessionOpen() const { return false; }
};
