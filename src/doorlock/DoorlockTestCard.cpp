/*
 * Turns the encoder test dialog's two buttons into outcomes: a write fills a guest card and hands
 * it to IssueGuestCard, a read asks the driver directly, and both pass through TestStepOutcome so
 * the status line reads them alike.
 */
#include "doorlock/DoorlockTestCard.h"

#include "doorlock/GuestCardIssue.h"
#include "lock/AdelV91Doorlock.h"

TestCardTimes DefaultTestCardTimes(TDateTime now) {
    // TDateTime counts days, so 1.0/24 is one hour back and 2 is two days ahead.
    return {FormatDateTime(now - 1.0 / 24), FormatDateTime(now + 2)};
}

TTestStep WriteTestCard(const TDoorlockServices& services, const std::string& buildingCode,
                        const std::string& floorCode, const std::string& roomNo,
                        const std::string& checkInText, const std::string& checkOutText,
                        bool isCopy) {
    TGuestCard card;
    card.buildingCode = buildingCode;
    card.floorCode = floorCode;
    card.roomNo = roomNo;
    card.guestName = "Test";
    card.checkIn = ParseDateTime(checkInText);
    card.checkOut = ParseDateTime(checkOutText);
    card.isCopy = isCopy;
    int64_t cardNo = 0;
    const bool ok = IssueGuestCard(services, card, cardNo);
    return TestStepOutcome(ok, services.driver, cardNo);
}

TTestStep ReadTestCard(const TDoorlockServices& services) {
    int64_t cardNo = 0;
    // With no driver the read is never tried, so the card number stays 0.
    const bool ok = services.driver && services.driver->ReadCard(cardNo);
    return TestStepOutcome(ok, services.driver, ok ? cardNo : 0);
}

TTestStep TestStepOutcome(bool ok, const TBaseDoorlock* driver, int64_t cardNo) {
    // ok is reported only when a driver exists; a failure code is filled in only from a driver
    // that failed with a nonzero code.
    TTestStep outcome{ok && driver, driver != nullptr, cardNo, ""};
    if (driver && !ok && driver->LastCode() != 0) {
        outcome.code = LockCodeText(driver->LastCode());
    }
    return outcome;
}
