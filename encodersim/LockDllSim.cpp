// A stand-in for the lock vendor's encoder library: an encoder with one card slot, its state in
// EncoderSim.ini, every call journalled in EncoderSim.log.

#define LOCKDLL_BUILDING
#include "lock/LockDll.h"

#include "SimState.h"

#include "host/text/CodePage.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// The session belongs to the process that opened it, like a library's connection would.
std::atomic<bool> sessionOpen = false;

// Keeps the caller for the encoder's time per card operation, counted from the call's start, as
// a real encoder keeps its caller while it works. Declared before the lock, so it waits after it.
struct BusyEncoder {
    // sleep_until with a time already past returns at once, so a call that already took longer
    // than the delay is not stretched further.
    ~BusyEncoder() {
        if (delay.count() > 0) {
            std::this_thread::sleep_until(start + delay);
        }
    }
    // Set when the object is constructed, which is the first statement of each card function, so
    // the delay counts from the call's entry.
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::chrono::milliseconds delay{0};
};

// One journal line: the function, its input arguments, then the code.
class Call {
public:
    // line_ starts with the function name. Each Int or Text call appends one tab-separated field,
    // and Done appends the result code as the last field.
    explicit Call(const char* function) : line_(function), function_(function) {}

    Call& Int(int32_t value) {
        line_ += '\t' + std::to_string(value);
        return *this;
    }
    // Each byte is written as two lowercase hex digits, so tabs or newlines in the text cannot
    // split the journal line; for example "R1" becomes 5231. A null pointer is written as NULL,
    // and an empty string leaves an empty field.
    Call& Text(const char* text) {
        line_ += '\t';
        if (!text) {
            line_ += "NULL";
            return *this;
        }
        static const char* const kHex = "0123456789abcdef";
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
            line_ += kHex[*p >> 4];
            line_ += kHex[*p & 0x0F];
        }
        return *this;
    }
    // The code is written as eight uppercase hex digits, for example 0 as 00000000. It is then
    // returned, so every exit path can be written as return call.Done(...) and is journalled.
    uint32_t Done(const std::string& directory, uint32_t code) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "\t%08X", code);
        AppendJournal(directory, line_ + hex);
        return code;
    }
    const std::string& Function() const { return function_; }

private:
    std::string line_;
    std::string function_;
};

// The checks every card function makes first, in order. Nothing when the call may go on.
std::optional<uint32_t> CardCheck(const ProfileSnapshot& state, const std::string& function,
                                  int32_t port) {
    // An injected fault wins over every real check, even an invalid port. Ports 0 to 8 pass.
    if (const auto fault = FaultOf(state, function)) {
        return fault;
    }
    if (port < 0 || port > 8) {
        return kLockBadPort;
    }
    if (!sessionOpen) {
        return kLockNoSession;
    }
    if (CardState(state) == "none") {
        return kLockNoCard;
    }
    return std::nullopt;
}

// Converts the caller's GBK text to UTF-8 before it is stored in the state. A null pointer gives
// an empty string.
std::string Utf8(const char* gbk) {
    return gbk ? GbkToUtf8(gbk) : std::string();
}

uint32_t WriteKey(const char* function, int32_t port, const char* room, const char* gate,
                  const char* times, const char* guest, int32_t o1, int32_t o2, int32_t o3,
                  int64_t* cardNo, bool copy) {
    BusyEncoder busy;
    const std::string dir = SimDirectory();
    SimLock lock(dir);
    Call call(function);
    call.Int(port).Text(room).Text(gate).Text(times).Text(guest).Int(o1).Int(o2).Int(o3);
    ProfileFile file = SimStateFile(dir);
    const ProfileSnapshot state = file.Snapshot();
    // The delay is read before the checks, so refused calls take the encoder's time as well.
    busy.delay = CardDelay(state);
    if (const auto refused = CardCheck(state, function, port)) {
        return call.Done(dir, *refused);
    }
    // If NextCardNo is missing or not a number, the card gets 1001. For example, NextCardNo=1005
    // writes card 1005 and stores 1006.
    const auto next = state.ReadValue(kEncoderSection, "NextCardNo");
    uint64_t number = kFirstCardNo;
    if (next) {
        try {
            number = std::stoull(*next);
        } catch (const std::exception&) {
        }
    }
    try {
        // One rewrite: a kill leaves the card as it was or written whole, never half written.
        file.Edit({{kEncoderSection,
                    {{"Card", std::string("written")}, {"NextCardNo", std::to_string(number + 1)}}},
                   {kCardSection,
                    {{"CardNo", std::to_string(number)},
                     {"Room", Utf8(room)},
                     {"CommonGate", Utf8(gate)},
                     {"Times", Utf8(times)},
                     {"Guest", Utf8(guest)},
                     {"Copy", std::string(copy ? "1" : "0")}}}});
    } catch (const std::exception&) {
        return call.Done(dir, 0xFFFF00FF);  // the state could not be saved: the card is not written
    }
    // The card number is reported only after the state has been saved.
    if (cardNo) {
        *cardNo = static_cast<int64_t>(number);
    }
    return call.Done(dir, 0);
}

}  // namespace

extern "C" {

// Applies the injected fault first, then requires a software code from 1 to 6 and a version of 8
// or 9. For example, (3, 9) opens the session and (3, 7) is refused. sessionOpen is held in this
// process only, not in the state file. There is no delay and no card check.
uint32_t LOCKDLL_CALL StartSession_v2(int32_t softwareCode, int32_t versionCode, const char* server,
                                      const char* user) {
    const std::string dir = SimDirectory();
    SimLock lock(dir);
    Call call("StartSession_v2");
    call.Int(softwareCode).Int(versionCode).Text(server).Text(user);
    if (const auto fault = FaultOf(SimStateFile(dir).Snapshot(), call.Function())) {
        return call.Done(dir, *fault);
    }
    if (softwareCode < 1 || softwareCode > 6 || (versionCode != 8 && versionCode != 9)) {
        return call.Done(dir, kLockBadSoftware);
    }
    sessionOpen = true;
    return call.Done(dir, 0);
}

// Closes the session whether or not one was open.
uint32_t LOCKDLL_CALL EndSession() {
    const std::string dir = SimDirectory();
    SimLock lock(dir);
    Call call("EndSession");
    if (const auto fault = FaultOf(SimStateFile(dir).Snapshot(), call.Function())) {
        return call.Done(dir, *fault);
    }
    sessionOpen = false;
    return call.Done(dir, 0);
}

// No card gives kLockNoCard from CardCheck, and a blank card gives kLockBlankCard. Only a written
// card is erased, with its Card keys removed through nullopt.
uint32_t LOCKDLL_CALL EraseKeyCard(int32_t port, int32_t option) {
    BusyEncoder busy;
    const std::string dir = SimDirectory();
    SimLock lock(dir);
    Call call("EraseKeyCard");
    call.Int(port).Int(option);
    ProfileFile file = SimStateFile(dir);
    const ProfileSnapshot state = file.Snapshot();
    busy.delay = CardDelay(state);
    if (const auto refused = CardCheck(state, call.Function(), port)) {
        return call.Done(dir, *refused);
    }
    if (CardState(state) != "written") {
        return call.Done(dir, kLockBlankCard);
    }
    try {
        file.Edit({{kEncoderSection, {{"Card", std::string("blank")}}},
                   {kCardSection,
                    {{"CardNo", std::nullopt},
                     {"Room", std::nullopt},
                     {"CommonGate", std::nullopt},
                     {"Times", std::nullopt},
                     {"Guest", std::nullopt},
                     {"Copy", std::nullopt}}}});
    } catch (const std::exception&) {
        return call.Done(dir, 0xFFFF00FF);
    }
    return call.Done(dir, 0);
}

// Differs from DupKey only in the journalled name and a Copy flag of 0.
uint32_t LOCKDLL_CALL NewKey(int32_t port, const char* room, const char* commonGate,
                             const char* times, const char* guest, int32_t option1, int32_t option2,
                             int32_t option3, int64_t* cardNo) {
    return WriteKey("NewKey", port, room, commonGate, times, guest, option1, option2, option3,
                    cardNo, false);
}

uint32_t LOCKDLL_CALL DupKey(int32_t port, const char* room, const char* commonGate,
                             const char* times, const char* guest, int32_t option1, int32_t option2,
                             int32_t option3, int64_t* cardNo) {
    return WriteKey("DupKey", port, room, commonGate, times, guest, option1, option2, option3,
                    cardNo, true);
}

// Only reads: it takes a snapshot and never edits the state file.
uint32_t LOCKDLL_CALL ReadKeyCard(int32_t port, char* text1, char* text2, char* text3, char* text4,
                                  char* text5, int32_t* cardNo, int32_t* value2, int32_t* value3) {
    BusyEncoder busy;
    const std::string dir = SimDirectory();
    SimLock lock(dir);
    Call call("ReadKeyCard");
    call.Int(port);
    const ProfileSnapshot state = SimStateFile(dir).Snapshot();
    busy.delay = CardDelay(state);
    if (const auto refused = CardCheck(state, call.Function(), port)) {
        return call.Done(dir, *refused);
    }
    if (CardState(state) != "written") {
        return call.Done(dir, kLockBlankCard);
    }
    uint64_t number = 0;
    try {
        // A missing or unparseable CardNo reports 0.
        number = std::stoull(state.ReadString(kCardSection, "CardNo", "0"));
    } catch (const std::exception&) {
    }
    // The texts carry the room, gate, times, guest and copy flag, in GBK, for whoever reads them.
    const auto fill = [&state](char* buffer, const char* key) {
        if (buffer) {
            const std::string value = Utf8ToGbk(state.ReadString(kCardSection, key, ""));
            // Each non-null buffer must hold at least 128 bytes. Longer values are cut to 127
            // bytes plus the NUL.
            std::snprintf(buffer, 128, "%s", value.c_str());
        }
    };
    fill(text1, "Room");
    fill(text2, "CommonGate");
    fill(text3, "Times");
    fill(text4, "Guest");
    fill(text5, "Copy");
    // Only the low 32 bits are kept: 4294968297 (2^32 + 1001) is reported as 1001.
    if (cardNo) {
        *cardNo = static_cast<int32_t>(static_cast<uint32_t>(number & 0xFFFFFFFFu));
    }
    // value2 and value3, when given, are always set to 0.
    if (value2) {
        *value2 = 0;
    }
    if (value3) {
        *value3 = 0;
    }
    return call.Done(dir, 0);
}

}  // extern "C"
