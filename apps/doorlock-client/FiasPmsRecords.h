#pragma once

#include "fias/FiasRecord.h"
#include "host/text/DateTime.h"

#include <string>

// The records the PMS side of a FIAS key link sends.

enum class FiasKeyCommand { Issue, Read, CheckOut };

// What goes into a key record; an empty field is left out of it.
struct FiasKeyFields {
    std::string room;         // RN
    std::string guest;        // GN
    std::string registerId;   // G#
    std::string arrival;      // GA, YYMMDD
    std::string departure;    // GD, YYMMDD; empty for issue: tomorrow
    std::string time;         // DT, HH:MM
    std::string encoder;      // KC
    std::string workstation;  // WS
    bool copy = false;        // issue: a duplicate, KT D instead of N
};

// The key record of the command: a KR for issue, a KZ for read, a KD for checkout, with the
// fields that record carries and DA/TI of now.
TFiasRecord FiasKeyRequest(FiasKeyCommand command, const FiasKeyFields& fields, TDateTime now);

// A link record (LS, LA, LE): only DA and TI of now.
TFiasRecord FiasLinkRecord(const char* type, TDateTime now);

// The record type that answers a key record: KZ for a KZ, KA for the others.
std::string FiasAnswerType(const TFiasRecord& request);

// The record's text for a person to read ("KA|ASOK|CTKey made|"), whatever the peer put in it:
// control characters become '?'. Unlike FormatFiasRecord it never throws.
std::string FiasRecordText(const TFiasRecord& record);
