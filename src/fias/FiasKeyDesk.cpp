/*
 * Turns FIAS key requests from the PMS into card work on the encoder and into answers. Check
 * validates a request against the options and, for KR, works out the guest card to make; it
 * returns either a TKeyJob or a refusal already built as an answer. CarryOut then sends the job by
 * type to Issue, Read or CheckOut. Every answer, Busy and refusals included, is built by Answer,
 * which echoes request fields and stamps the current date and time. Read looks the card up in the
 * record store and maps its room back to the PMS number with PmsRoomOf.
 */
#include "fias/FiasKeyDesk.h"

#include "fias/FiasDates.h"
#include "host/text/ClockTime.h"

#include "lock/AdelV91Doorlock.h"
#include "lock/LockDll.h"

#include <algorithm>
#include <utility>

namespace {

// CT holds at most 40 characters; a cut never splits a UTF-8 character.
std::string ResultText(const std::string& text) {
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A byte that is not a continuation byte starts a character, and the cut falls at the
        // start of the 41st character. For example, 45 ASCII characters keep their first 40.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && ++characters > 40) {
            return text.substr(0, i);
        }
    }
    return text;
}

std::string ClockText(TDateTime value) {
    const DateTimeParts parts = DecodeDateTime(value);
    // Minutes since midnight, so 14:05 gives 845.
    return FormatClockMinutes(parts.hour * 60 + parts.minute);
}

TDateTime StartOfDay(TDateTime value) {
    DateTimeParts parts = DecodeDateTime(value);
    // The date is kept and the time is set to midnight.
    parts.hour = parts.minute = parts.second = parts.millisecond = 0;
    return EncodeDateTime(parts);
}

// What a failed card operation tells the PMS: RY when a second try may work (no card, a blank
// card, a session that will be opened again), UR when the encoder is set up so that no request
// can work.
std::pair<const char*, std::string> EncoderFailure(const TBaseDoorlock* driver) {
    // With no driver there is no encoder code to read.
    if (!driver) {
        return {"RY", "No encoder"};
    }
    const uint32_t code = driver->LastCode();
    switch (code) {
        // Code 0 tells nothing of the cause, so a retry is offered.
        case 0:
            return {"RY", "Encoder failed"};
        case kLockNoCard:
            return {"RY", "No card on the encoder " + LockCodeText(code)};
        case kLockBlankCard:
            return {"RY", "Blank card on the encoder " + LockCodeText(code)};
        case kLockBadPort:
        case kLockBadSoftware:
            return {"UR", "Encoder setup error " + LockCodeText(code)};
        default:
            return {"RY", "Encoder error " + LockCodeText(code)};
    }
}

}  // namespace

TFiasKeyDesk::TFiasKeyDesk(const TFiasOption& option) : option_(option) {}

bool TFiasKeyDesk::IsKeyRecord(const TFiasRecord& record) {
    return record.Type() == "KR" || record.Type() == "KD" || record.Type() == "KZ";
}

std::variant<TFiasKeyDesk::TKeyJob, TFiasRecord> TFiasKeyDesk::Check(
    const TFiasRecord& request, const TDoorlockServices& services) const {
    const auto refuse = [&](const std::string& why) {
        return Answer(request, "UR", why, services.clock);
    };
    // With no EncoderId configured, any KC, or none at all, is accepted.
    if (!option_.EncoderId.empty() && request.Value("KC") != option_.EncoderId) {
        return refuse(request.Has("KC")
                          ? "Not this encoder: KC " + request.Value("KC")
                          : "No encoder given: KC " + option_.EncoderId + " expected");
    }
    TKeyJob job{request, {}};
    // KD and KZ need no further checks, and their job carries an empty card.
    if (request.Type() != "KR") {
        return job;
    }

    const std::string type = request.Value("KT");
    if (type == "O") {
        return refuse("One-shot keys are not made here");
    }
    if (type != "N" && type != "D") {
        return refuse("Key type KT must be N or D");
    }
    if (request.Has("K#")) {
        const std::string count = request.Value("K#");
        // Leading zeros are allowed, so "01" passes, while "0", "", "2" and "10" are refused.
        const size_t digits = count.find_first_not_of('0');
        if (digits == std::string::npos || count.substr(digits) != "1") {
            return refuse("One key per request: K# must be 1");
        }
    }
    const std::string room = request.Value("RN");
    if (room.empty()) {
        return refuse("No room number RN");
    }

    const TDateTime now = services.clock.Now();
    TDateTime start = now;
    if (request.Has("GA")) {
        const auto arrival = ParseFiasDate(request.Value("GA"));
        if (!arrival) {
            return refuse("Arrival GA is no date YYMMDD: " + request.Value("GA"));
        }
        // A stay that began earlier, or begins today, opens the door from now on.
        if (IsBefore(StartOfDay(now), *arrival)) {
            // An arrival after today starts the card at that day's midnight, as ParseFiasDate
            // gives it.
            start = *arrival;
        }
    }
    const auto departure = ParseFiasDate(request.Value("GD"));
    if (!departure) {
        return refuse(request.Has("GD") ? "Departure GD is no date YYMMDD: " + request.Value("GD")
                                        : "No departure date GD");
    }
    // Without DT, the configured CheckOutMinutes after the departure day's midnight is used.
    int32_t minutes = option_.CheckOutMinutes;
    if (request.Has("DT")) {
        const auto time = ParseClockMinutes(request.Value("DT"));
        // The length check asks for exactly five characters, so "9:30" is refused whatever
        // ParseClockMinutes makes of it.
        if (!time || request.Value("DT").size() != 5) {
            return refuse("Departure time DT is not HH:MM: " + request.Value("DT"));
        }
        minutes = *time;
    }
    // For example, GD "240310" with DT "12:00" gives 10 March 2024 at 12:00.
    const TDateTime end = AddMinutes(*departure, minutes);
    if (!IsBefore(start, end)) {
        return refuse("Departure is not after the start");
    }

    TGuestCard& card = job.card;
    card.registerId = request.Value("G#");
    card.guestName = request.Value("GN");
    // A room found in the option's map is encoded with its building, floor and lock room number;
    // any other room is written as given.
    if (const auto lockRoom = option_.LockRoomOf(room)) {
        card.buildingCode = lockRoom->buildingCode;
        card.floorCode = lockRoom->floorCode;
        card.roomNo = lockRoom->roomNo;
    } else {
        card.roomNo = room;
    }
    // The card opens DelayMinutes before the start and stops DelayMinutes2 after the end.
    card.checkIn = AddMinutes(start, -services.sysOption.DelayMinutes);
    card.checkOut = AddMinutes(end, services.sysOption.DelayMinutes2);
    card.isCopy = type == "D";
    return job;
}

TFiasRecord TFiasKeyDesk::CarryOut(const TKeyJob& job, const TDoorlockServices& services) const {
    const std::string& type = job.request.Type();
    if (type == "KR") {
        return Issue(job, services);
    }
    if (type == "KZ") {
        return Read(job, services);
    }
    // Any other type, KD among them, is handled as a check-out.
    return CheckOut(job, services);
}

TFiasRecord TFiasKeyDesk::Busy(const TFiasRecord& request, const TClock& clock) const {
    return Answer(request, "BY", "Encoder busy, try again", clock);
}

TFiasRecord TFiasKeyDesk::Issue(const TKeyJob& job, const TDoorlockServices& services) const {
    int64_t cardNo = 0;
    // IssueGuestCard reports success and fills cardNo, and the log line below is written either
    // way.
    const bool ok = IssueGuestCard(services, job.card, cardNo);
    const std::string room = job.request.Value("RN");
    services.log.WriteLog("FIAS 房间(" + room + (ok ? ")发卡成功" : ")发卡失败"));
    if (!ok) {
        const auto [status, text] = EncoderFailure(services.driver);
        return Answer(job.request, status, text, services.clock);
    }
    return Answer(job.request, "OK", job.card.isCopy ? "Duplicate key made" : "Key made",
                  services.clock)
        .Add("$2", std::to_string(cardNo));
}

TFiasRecord TFiasKeyDesk::Read(const TKeyJob& job, const TDoorlockServices& services) const {
    int64_t cardNo = 0;
    // With no driver, no read is attempted.
    if (!services.driver || !services.driver->ReadCard(cardNo)) {
        services.log.WriteLog("FIAS 读卡失败");
        const auto [status, text] = EncoderFailure(services.driver);
        return Answer(job.request, status, text, services.clock);
    }
    services.log.WriteLog("FIAS 读卡成功，卡号为：" + std::to_string(cardNo));
    TFiasRecord answer = Answer(job.request, "OK", "Read OK", services.clock);
    answer.Add("$2", std::to_string(cardNo));
    // The store is searched by the decimal card number. A card it never recorded gets only the
    // read result and $2.
    if (const auto row = services.recordStore.FindCardIssue(std::to_string(cardNo))) {
        const auto addKnown = [&](const char* id, const std::string& value) {
            if (!value.empty()) {
                answer.Add(id, value);
            }
        };
        addKnown("RN", PmsRoomOf(row->roomNo));
        addKnown("G#", row->registerId);
        addKnown("GN", row->guestName);
        // Zero is what FindCardIssue gives for a check-out time it could not read, so GD and DT
        // are left out then.
        if (row->checkOutTime != 0) {
            answer.Add("GD", FiasDate(row->checkOutTime)).Add("DT", ClockText(row->checkOutTime));
        }
    }
    return answer;
}

TFiasRecord TFiasKeyDesk::CheckOut(const TKeyJob& job, const TDoorlockServices& services) const {
    // Cards of an offline lock expire by their end time; erasing whatever card lies on the
    // encoder could destroy another guest's card.
    services.log.WriteLog("FIAS 退房: 房间(" + job.request.Value("RN") + ") 登记号(" +
                          job.request.Value("G#") + "), 编码器上的卡未注销");
    return Answer(job.request, "OK", "Check-out noted, no card erased", services.clock);
}

TFiasRecord TFiasKeyDesk::Answer(const TFiasRecord& request, const char* status,
                                 const std::string& text, const TClock& clock) const {
    const TDateTime now = clock.Now();
    // A read is answered as KZ, and every other request as KA.
    TFiasRecord answer(request.Type() == "KZ" ? "KZ" : "KA");
    for (const char* echoed : {"WS", "KC"}) {
        if (request.Has(echoed)) {
            answer.Add(echoed, request.Value(echoed));
        }
    }
    answer.Add("AS", status).Add("CT", ResultText(text));
    // G# goes back only in KA answers.
    if (request.Type() != "KZ" && request.Has("G#")) {
        answer.Add("G#", request.Value("G#"));
    }
    return answer.Add("DA", FiasDate(now)).Add("TI", FiasTime(now));
}

std::string TFiasKeyDesk::PmsRoomOf(const std::string& roomKey) const {
    for (const auto& [pmsRoom, lockRoom] : option_.RoomMap) {
        // A stored room matches when it equals the building, floor and room codes joined together.
        // The first matching entry wins, and a room found in no entry is returned as stored.
        if (lockRoom.buildingCode + lockRoom.floorCode + lockRoom.roomNo == roomKey) {
            return pmsRoom;
        }
    }
    return roomKey;
}
