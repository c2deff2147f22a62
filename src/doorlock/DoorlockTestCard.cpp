#include "doorlock/DoorlockTestCard.h"

#include "doorlock/GuestCardIssue.h"
#include "lock/AdelV91Doorlock.h"

TestCardTimes DefaultTestCardTimes(TDateTime now) {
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
    return TestStepOutcome("写卡", ok, services.driver, cardNo);
}

TTestStep ReadTestCard(const TDoorlockServices& services) {
    int64_t cardNo = 0;
    const bool ok = services.driver && services.driver->ReadCard(cardNo);
    return TestStepOutcome("读卡", ok, services.driver, ok ? cardNo : 0);
}

TTestStep TestStepOutcome(const std::string& step, bool ok, const TBaseDoorlock* driver,
                          int64_t cardNo) {
    TTestStep outcome{ok && driver, cardNo, step};
    if (!driver) {
        outcome.text += "失败: 没有编码器";
    } else if (ok) {
        outcome.text += "成功";
        if (cardNo != 0) {
            outcome.text += ", 卡号 " + std::to_string(cardNo);
        }
    } else {
        outcome.text += "失败";
        if (driver->LastCode() != 0) {
            outcome.text += " (编码器代码 " + LockCodeText(driver->LastCode()) + ")";
        }
    }
    return outcome;
}
