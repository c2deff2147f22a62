#include "doorlock/DoorlockTestCard.h"

#include "doorlock/GuestCardIssue.h"

TestCardTimes DefaultTestCardTimes(TDateTime now) {
    return {FormatDateTime(now - 1.0 / 24), FormatDateTime(now + 2)};
}

bool WriteTestCard(const TDoorlockServices& services, const std::string& buildingCode,
                   const std::string& floorCode, const std::string& roomNo,
                   const std::string& checkInText, const std::string& checkOutText, bool isCopy) {
    TGuestCard card;
    card.buildingCode = buildingCode;
    card.floorCode = floorCode;
    card.roomNo = roomNo;
    card.guestName = "Test";
    card.checkIn = ParseDateTime(checkInText);
    card.checkOut = ParseDateTime(checkOutText);
    card.isCopy = isCopy;
    int64_t cardNo = 0;
    return IssueGuestCard(services, card, cardNo);
}

int64_t ReadTestCard(const TDoorlockServices& services) {
    int64_t cardNo = 0;
    if (services.driver) {
        services.driver->ReadCard(cardNo);
    }
    return cardNo;
}
