/*
 * Issues one guest card: picks its start time, asks the encoder, then records the outcome in the
 * record store.
 */
#include "doorlock/GuestCardIssue.h"

bool IssueGuestCard(const TDoorlockServices& services, const TGuestCard& card, int64_t& cardNo) {
    const TSysOption& settings = services.sysOption;
    const std::string roomKey = card.buildingCode + card.floorCode + card.roomNo;
    cardNo = 0;

    TDateTime start = card.checkIn;
    if (settings.UseNativeDoorlockDb) {
        // A new card always gets 0 here, so it starts at now less DelayMinutes; a copy starts at
        // its room's stored time, the one its last new card was given.
        start = card.isCopy ? services.recordStore.GetLastCheckInTime(roomKey) : 0;
        if (start == 0) {
            start = AddMinutes(services.clock.Now(), -settings.DelayMinutes);
            // A room whose row holds no readable time keeps that one row until its next new card.
            if (card.isCopy && !services.recordStore.HasRoom(roomKey)) {
                services.recordStore.InsertRoom(roomKey, start);
            }
        }
    }

    const bool ok = services.driver &&
                    services.driver->IssueCard(card.registerId, card.buildingCode, card.floorCode,
                                               card.roomNo, card.guestName, start, start,
                                               card.checkOut, card.checkOut, card.isCopy, cardNo);

    // Only a new card that the encoder accepted moves the room's time; copies and failures leave
    // it as it was.
    if (ok && settings.UseNativeDoorlockDb && !card.isCopy) {
        services.recordStore.UpdateLastCheckInTime(roomKey, start);
    }
    if (settings.SaveDoorlockRecord) {
        // The row is written even on failure, then with card number "0"; the card type is always
        // 1.
        services.recordStore.AddIssueCardRecord(card.registerId, std::to_string(cardNo), roomKey, 1,
                                                start, card.checkIn, card.checkOut, card.isCopy,
                                                card.guestName, services.clock.Now());
    }
    return ok;
}
