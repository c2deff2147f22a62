/*
 * Test doubles for the two device interfaces. FakeMember records each call as one text line in
 * calls. It answers reads from the fields of card and returns whatever writeResult and readResult
 * hold. FakePolice hands out its one guest, or null when hasGuest is false, and counts how often
 * options were shown. Tests change these public fields to steer what the handler under test sees,
 * then compare the recorded calls.
 */
#pragma once

#include "modes/BaseMember.h"
#include "modes/BasePolice.h"

#include <string>
#include <vector>

// A member-card device that answers as told and remembers how it was called.
class FakeMember final : public TBaseMember {
public:
    void ShowOptions() override { calls.push_back("ShowOptions"); }
    void Open() override { calls.push_back("Open"); }
    void Close() override { calls.push_back("Close"); }
    void Beep() override { calls.push_back("Beep"); }
    bool WriteCard(const std::string& cardNo, const std::string& item2, const std::string& item3,
                   const std::string& item4, int32_t channel) override {
        // The record joins all five arguments with commas, so a test can check a whole call with
        // one string such as WriteCard(A-1,x,y,z,-1).
        calls.push_back("WriteCard(" + cardNo + "," + item2 + "," + item3 + "," + item4 + "," +
                        std::to_string(channel) + ")");
        return writeResult;
    }
    bool ReadCard(bool readFlag, std::string& cardNo, std::string& password,
                  std::string& expireDate, std::string& guestName, std::string& score,
                  int32_t channel) override {
        // Only the flag and the channel are recorded, the bool flag as 1 or 0. The five outputs
        // are filled from card even when readResult is false.
        calls.push_back("ReadCard(" + std::to_string(readFlag) + "," + std::to_string(channel) +
                        ")");
        cardNo = card.cardNo;
        password = card.password;
        expireDate = card.expireDate;
        guestName = card.guestName;
        score = card.score;
        return readResult;
    }

    struct Card {
        // The defaults hold a dash, a blank, an ampersand and Chinese text, so tests can see
        // filtering and escaping; for example, 12-34 AB reads back as 1234AB.
        std::string cardNo = "12-34 AB";
        std::string password = "p&w";
        std::string expireDate = "2027-12-31";
        std::string guestName = "张三";
        std::string score = "120";
    } card;
    bool writeResult = true;
    bool readResult = true;
    std::vector<std::string> calls;
};

// A guest-data source with one current guest, or none.
class FakePolice final : public TBasePolice {
public:
    void ShowOptions() override { ++optionsShown; }
    const TGuestInfo* GetCurrentGuest() override { return hasGuest ? &guest : nullptr; }

    // The address holds <, > and &, so a reply that carries it must escape all three.
    TGuestInfo guest{"0101",        "2008-12-01 14:00",
                     "99",          "110101199001011234",
                     "张三",        "汉",
                     "1",           "77",
                     "CHN",         "11",
                     "北京<东城>&", "1990-01-01"};
    bool hasGuest = true;
    int optionsShown = 0;
};
