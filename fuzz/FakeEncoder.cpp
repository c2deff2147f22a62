/*
 * Keeps one in-memory encoder for the whole process and defines the lock library's entry points
 * over it, so the driver's calls change and record its state. Each erase, write and read first
 * passes Refusal, which counts the call and answers the set fault or a port, session or card
 * refusal before the operation takes effect. StartSession_v2 must succeed before any card
 * operation can pass. ClearRun resets only the record of a run; the card, the faults, the
 * numbering and the session stay as they were set.
 */
#include "FakeEncoder.h"

#include "lock/LockDll.h"

#include <cstdio>

// A function-local static: one encoder, built on the first call and shared by every caller.
TFakeEncoder& FakeEncoder() {
    static TFakeEncoder encoder;
    return encoder;
}

void TFakeEncoder::ClearRun() {
    cardCalls = 0;
    writeCalled = wrote = copyWritten = erasedWritten = readCard = false;
    room.clear();
    times.clear();
}

namespace {

// The checks every card operation makes first, as the simulated encoder makes them; 0 to go on.
uint32_t Refusal(int32_t port, uint32_t fault) {
    TFakeEncoder& e = FakeEncoder();
    // Counted before any check, so refused calls count too.
    ++e.cardCalls;
    if (fault != 0) {
        return fault;
    }
    // Ports 0 to 8 are accepted.
    if (port < 0 || port > 8) {
        return kLockBadPort;
    }
    if (!e.sessionOpen) {
        return kLockNoSession;
    }
    return e.card == TFakeEncoder::TCard::None ? kLockNoCard : 0;
}

uint32_t WriteKey(int32_t port, const char* room, const char* times, int64_t* cardNo, bool copy) {
    TFakeEncoder& e = FakeEncoder();
    // Recorded before Refusal, so the room and times of a refused write can still be checked.
    e.writeCalled = true;
    e.room = room ? room : "";
    e.times = times ? times : "";
    if (const uint32_t refused = Refusal(port, e.writeFault)) {
        return refused;
    }
    e.card = TFakeEncoder::TCard::Written;
    // Numbers keep counting up from nextCardNo across runs unless a caller resets it.
    e.cardNo = e.nextCardNo++;
    e.wrote = true;
    e.copyWritten = copy;
    if (cardNo) {
        *cardNo = static_cast<int64_t>(e.cardNo);
    }
    return 0;
}

}  // namespace

extern "C" {

uint32_t LOCKDLL_CALL StartSession_v2(int32_t softwareCode, int32_t versionCode, const char*,
                                      const char*) {
    // Only software codes 1 to 6 with version 8 or 9 open a session.
    if (softwareCode < 1 || softwareCode > 6 || (versionCode != 8 && versionCode != 9)) {
        return kLockBadSoftware;
    }
    FakeEncoder().sessionOpen = true;
    return 0;
}

uint32_t LOCKDLL_CALL EndSession() {
    FakeEncoder().sessionOpen = false;
    return 0;
}

uint32_t LOCKDLL_CALL EraseKeyCard(int32_t port, int32_t) {
    TFakeEncoder& e = FakeEncoder();
    if (const uint32_t refused = Refusal(port, e.eraseFault)) {
        return refused;
    }
    // A blank card is refused and stays blank; erasedWritten stays false.
    if (e.card != TFakeEncoder::TCard::Written) {
        return kLockBlankCard;
    }
    e.card = TFakeEncoder::TCard::Blank;
    e.erasedWritten = true;
    return 0;
}

uint32_t LOCKDLL_CALL NewKey(int32_t port, const char* room, const char*, const char* times,
                             const char*, int32_t, int32_t, int32_t, int64_t* cardNo) {
    return WriteKey(port, room, times, cardNo, false);
}

uint32_t LOCKDLL_CALL DupKey(int32_t port, const char* room, const char*, const char* times,
                             const char*, int32_t, int32_t, int32_t, int64_t* cardNo) {
    return WriteKey(port, room, times, cardNo, true);
}

uint32_t LOCKDLL_CALL ReadKeyCard(int32_t port, char* text1, char* text2, char* text3, char* text4,
                                  char* text5, int32_t* cardNo, int32_t* value2, int32_t* value3) {
    // The number is cut to its low 32 bits and read as signed: 0x1'8000'0001 becomes 0x8000'0001,
    // which is -2147483647.
    TFakeEncoder& e = FakeEncoder();
    if (const uint32_t refused = Refusal(port, e.readFault)) {
        return refused;
    }
    if (e.card != TFakeEncoder::TCard::Written) {
        return kLockBlankCard;
    }
    // A real library fills all five 128-byte texts: writing to their ends shows a short buffer.
    for (char* text : {text1, text2, text3, text4, text5}) {
        std::snprintf(text, 128, "%0127d", 0);
    }
    *cardNo = static_cast<int32_t>(static_cast<uint32_t>(e.cardNo));
    *value2 = 0;
    *value3 = 0;
    e.readCard = true;
    return 0;
}

}  // extern "C"
