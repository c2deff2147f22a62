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

// The outcome of one step of the dialog, for its status line.
struct TTestStep {
    bool ok = false;
    bool encoder = false;  // there was an encoder to ask
    int64_t cardNo = 0;    // after a write or a read
    std::string code;      // of a failure the encoder library reported: "FFFF0002"; else empty
};

// The outcome of a step on the encoder: success, the card number when there is one, else the
// encoder library's code of the failure.
TTestStep TestStepOutcome(bool ok, const TBaseDoorlock* driver, int64_t cardNo = 0);

// "写卡": a guest card named "Test" with no register id, the typed times as they are (no delays),
// under the same start-time and record-store rules as an IssueCard request. A time that does not
// parse throws std::invalid_argument before anything reaches the encoder or the store.
TTestStep WriteTestCard(const TDoorlockServices& services, const std::string& buildingCode,
                        const std::string& floorCode, const std::string& roomNo,
                        const std::string& checkInText, const std::string& checkOutText,
                        bool isCopy);

// "读卡": the card number is 0 when the read failed or there is no encoder.
TTestStep ReadTestCard(const TDoorlockServices& services);
