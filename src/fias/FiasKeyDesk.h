#pragma once

#include "doorlock/DoorlockServices.h"
#include "doorlock/GuestCardIssue.h"
#include "fias/FiasDates.h"
#include "fias/FiasRecord.h"
#include "host/settings/FiasOption.h"

#include <variant>

// Answers the PMS's key records with the encoder, the card rules and the journal the XML
// protocol uses: KR (a new or a duplicate key) and KD (check-out) with a KA, KZ (read the card on
// the encoder) with a KZ. Checking a record needs nothing but the settings and the time; carrying
// it out is a job for the encoder queue.
class TFiasKeyDesk {
public:
    // A key record that can be carried out as sent.
    struct TKeyJob {
        TFiasRecord request;
        TGuestCard card;  // KR only
    };

    explicit TFiasKeyDesk(const TFiasOption& option);

    // The job, or the UR answer when the record cannot be carried out as sent (one-shot key, a
    // key count other than 1, no room, a date that is no date, an end before the start, another
    // encoder's KC); nothing has then reached the encoder.
    std::variant<TKeyJob, TFiasRecord> Check(const TFiasRecord& request,
                                             const TDoorlockServices& services) const;
    // Carries the job out; call it only in a job on the encoder queue.
    TFiasRecord CarryOut(const TKeyJob& job, const TDoorlockServices& services) const;
    // The answer to a key record the encoder could not start within the busy time.
    TFiasRecord Busy(const TFiasRecord& request, const TClock& clock) const;

    // Whether the record is one this desk answers (KR, KD, KZ).
    static bool IsKeyRecord(const TFiasRecord& record);

private:
    TFiasRecord Answer(const TFiasRecord& request, const char* status, const std::string& text,
                       const TClock& clock) const;
    TFiasRecord Issue(const TKeyJob& job, const TDoorlockServices& services) const;
    TFiasRecord Read(const TKeyJob& job, const TDoorlockServices& services) const;
    TFiasRecord CheckOut(const TKeyJob& job, const TDoorlockServices& services) const;
    // The PMS's room number of a journal row's room key.
    std::string PmsRoomOf(const std::string& roomKey) const;

    const TFiasOption& option_;
};
