#pragma once

#include "doorlock/DoorlockServices.h"

#include <cstdint>
#include <string>

// A guest card to issue, as the IssueCard request or the test dialog worked it out.
struct TGuestCard {
    std::string registerId;
    std::string buildingCode;
    std::string floorCode;
    std::string roomNo;
    std::string guestName;
    TDateTime checkIn = 0;  // with any delay already applied
    TDateTime checkOut = 0;
    bool isCopy = false;
};

// Issues the card: start time by UseNativeDoorlockDb (a stored room time for a copy, now less
// DelayMinutes otherwise), the encoder's IssueCard, the room's stored time after a new card, and
// a journal row whatever the outcome when SaveDoorlockRecord is on. cardNo is set to 0 first and
// holds what the encoder gave. False when the encoder failed or there is none.
bool IssueGuestCard(const TDoorlockServices& services, const TGuestCard& card, int64_t& cardNo);
