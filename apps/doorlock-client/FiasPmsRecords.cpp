/*
 * Builds the FIAS records the PMS side sends and renders records as readable text. FiasKeyRequest
 * picks KR, KZ or KD from the command, adds only the fields that type carries in a fixed order,
 * and ends with the date and time of now. FiasLinkRecord gives link records those two fields
 * alone. FiasAnswerType pairs a request with the record type awaited in reply.
 */
#include "FiasPmsRecords.h"

#include "fias/FiasDates.h"
#include "host/text/TextTrim.h"

TFiasRecord FiasKeyRequest(FiasKeyCommand command, const FiasKeyFields& fields, TDateTime now) {
    const char* type = command == FiasKeyCommand::Issue  ? "KR"
                       : command == FiasKeyCommand::Read ? "KZ"
                                                         : "KD";
    TFiasRecord record(type);
    // Empty values are skipped, so an option not given leaves no field at all.
    const auto addGiven = [&record](const char* id, const std::string& value) {
        if (!value.empty()) {
            record.Add(id, value);
        }
    };
    addGiven("WS", fields.workstation);
    addGiven("KC", fields.encoder);
    // A KZ leaves out room and register id even when they are set.
    if (command != FiasKeyCommand::Read) {
        addGiven("RN", fields.room);
    }
    if (command == FiasKeyCommand::Issue) {
        // Every KR carries KT, with N when --copy was not given.
        record.Add("KT", fields.copy ? "D" : "N");
    }
    if (command != FiasKeyCommand::Read) {
        addGiven("G#", fields.registerId);
    }
    if (command == FiasKeyCommand::Issue) {
        addGiven("GA", fields.arrival);
        // The server refuses a KR without a departure date; a one-night stay is the usual test.
        record.Add("GD", fields.departure.empty() ? FiasDate(now + 1) : fields.departure);
        addGiven("DT", fields.time);
        addGiven("GN", fields.guest);
    }
    // Add returns the record, so DA and TI are chained on last in every key record.
    return record.Add("DA", FiasDate(now)).Add("TI", FiasTime(now));
}

TFiasRecord FiasLinkRecord(const char* type, TDateTime now) {
    return TFiasRecord(type).Add("DA", FiasDate(now)).Add("TI", FiasTime(now));
}

std::string FiasAnswerType(const TFiasRecord& request) {
    return request.Type() == "KZ" ? "KZ" : "KA";
}

std::string FiasRecordText(const TFiasRecord& record) {
    // Each field is written as its id followed at once by its value and then '|'.
    std::string text = record.Type() + '|';
    for (const TFiasField& field : record.Fields()) {
        text += field.id + field.value + '|';
    }
    return LoggableText(text, std::string::npos);
}
