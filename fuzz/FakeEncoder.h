#pragma once

// An encoder with one card slot, in memory, for the door-lock fuzz target. The six functions of
// lock/LockDll.h are defined in FakeEncoder.cpp, which is compiled into the target itself: a
// program's own definitions come before those of liblockdll.so (which the lock library links), so
// the real driver calls these, and no file is touched per call as the simulated encoder does.

#include <cstdint>
#include <string>

struct TFakeEncoder {
    enum class TCard { None, Blank, Written };

    // Set before a run: what lies on the encoder and which operations fail.
    TCard card = TCard::Blank;
    uint64_t cardNo = 0;  // of a written card
    uint64_t nextCardNo = 1001;
    uint32_t eraseFault = 0;  // 0: works; otherwise the code answered
    uint32_t writeFault = 0;
    uint32_t readFault = 0;

    // What the run did.
    int cardCalls = 0;  // erases, writes and reads, whatever they answered
    bool writeCalled = false;
    std::string room;   // of the last write call, GBK as the library got it
    std::string times;  // of the last write call: "YYYYMMDDHHNN" start, then end
    bool wrote = false;
    bool copyWritten = false;  // the card written is a duplicate (DupKey)
    bool erasedWritten = false;
    bool readCard = false;  // a read answered with a card number

    bool sessionOpen = false;

    // Forgets what the last run did.
    void ClearRun();
};

// The one encoder of the process.
TFakeEncoder& FakeEncoder();
