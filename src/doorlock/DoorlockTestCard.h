#pragma once

#include "doorlock/DoorlockServices.h"

#include <cstdint>
#include <string>

// The decisions of the encoder test dialog, without its window.

struct TestCardTimes {
    std::string checkIn;   // an hour ago
    std::string checkOut;  // two days ahead
};

// The two date-time fields as the dialog opens, "YYYY-MM-DD HH:NN:SS".
TestCardTimes DefaultTestCardTimes(TDateTime now);

// "写卡": a guest card named "Test" with no register id, the typed times as they are (no delays),
// under the same start-time and record-store rules as an IssueCard request. A time that does not
// parse throws std::invalid_argument before anything reaches the encoder or the store.
bool WriteTestCard(const TDoorlockServices& services, const std::string& buildingCode,
                   const std::string& floorCode, const std::string& roomNo,
                   const std::string& checkInText, const std::string& checkOutText, bool isCopy);

// "读卡": the card number, 0 when the read failed or there is no encoder.
int64_t ReadTestCard(const TDoorlockServices& services);
