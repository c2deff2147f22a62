// The member-card handler fed whole request texts, over a fake member-card device whose answers
// and card come from the input. After each request:
// - no reply: the device was not asked to write or read;
// - a reply is one DoorResponse of its eight elements in order, whatever the request or the card
//   holds (no text can add, drop or forge an element);
// - WriteMemberCard: 200 exactly when the device wrote, the card number the one it was given;
// - ReadMemberCard: 200 exactly when the device read; then the card's texts as it gave them, the
//   number with letters and digits only; otherwise all of them empty.
//
// Input: one byte of switches (bit 0: a device is installed, 1: it writes, 2: it reads), then the
// card number, password, expiry date, guest name and score it reads, each ended by 0x00, then the
// bytes received.

#include "FuzzSupport.h"

#include "host/log/LogFile.h"
#include "host/text/DateTime.h"
#include "modes/MemberMessageHandler.h"

#include <array>

namespace {

class TFuzzMember final : public TBaseMember {
public:
    void ShowOptions() override {}
    void Open() override {}
    void Close() override {}
    void Beep() override {}
    bool WriteCard(const std::string& cardNo, const std::string&, const std::string&,
                   const std::string&, int32_t) override {
        ++writes;
        writtenNo = cardNo;
        return writeAnswer;
    }
    bool ReadCard(bool, std::string& cardNo, std::string& password, std::string& expireDate,
                  std::string& guestName, std::string& score, int32_t) override {
        ++reads;
        cardNo = card[0], password = card[1], expireDate = card[2], guestName = card[3],
        score = card[4];
        return readAnswer;
    }

    std::array<std::string, 5> card;  // number, password, expiry date, guest name, score
    bool writeAnswer = false;
    bool readAnswer = false;
    int writes = 0;
    int reads = 0;
    std::string writtenNo;
};

std::string LettersAndDigits(const std::string& text) {
    std::string kept;
    for (const char c : text) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            kept += c;
        }
    }
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput input(data, size);
    const uint8_t switches = input.Switches();
    TFuzzMember member;
    member.writeAnswer = switches & 2;
    member.readAnswer = switches & 4;
    for (std::string& text : member.card) {
        text = XmlCharacters(input.Field());
    }
    const std::optional<std::string> request = ServerRequestText(input.Rest());
    if (!request) {
        return -1;
    }
    const bool installed = switches & 1;

    TMemberMessageHandler handler(DiscardedLog(), installed ? &member : nullptr);
    const std::optional<std::string> reply = ReplyOf(handler, *request);
    if (!reply) {
        Require(member.writes == 0 && member.reads == 0,
                "the device was used for a request that got no reply");
        return 0;
    }
    pugi::xml_document document;
    const auto elements = TextElements(ReplyRoot(document, *reply, "DoorResponse"));
    static const char* const kNames[] = {"RequestID",  "ResultCode", "ResultMessage", "CardNo",
                                         "ExpireDate", "GuestName",  "Score",         "Password"};
    Require(elements && elements->size() == std::size(kNames),
            "the reply does not have its eight elements");
    for (size_t i = 0; i < std::size(kNames); ++i) {
        Require((*elements)[i].first == kNames[i], "the reply's elements are not in their order");
    }
    const auto text = [&elements](size_t i) { return (*elements)[i].second; };
    Require(text(0).empty(), "the reply's RequestID");
    const std::string& message = text(2);
    const bool write = message == "写卡成功" || message == "写卡失败";
    const bool read = message == "读卡成功" || message == "读卡失败";
    Require(write || read, "a result message no request type gives");
    const bool ok = message == "写卡成功" || message == "读卡成功";
    Require(text(1) == (ok ? "200" : "500"), "the result code does not go with the message");

    if (write) {
        Require(member.reads == 0 && member.writes == (installed ? 1 : 0),
                "WriteMemberCard's use of the device");
        Require(ok == (installed && member.writeAnswer),
                "WriteMemberCard answers other than the device did");
        Require(!installed || text(3) == member.writtenNo, "WriteMemberCard's card number");
        for (size_t i = 4; i < 8; ++i) {
            Require(text(i).empty(), "WriteMemberCard answers with card texts");
        }
        return 0;
    }
    Require(member.writes == 0 && member.reads == (installed ? 1 : 0),
            "ReadMemberCard's use of the device");
    Require(ok == (installed && member.readAnswer),
            "ReadMemberCard answers other than the device did");
    const auto& card = member.card;
    const std::array<std::string, 5> expected =
        ok ? std::array<std::string, 5>{LettersAndDigits(card[0]), card[2], card[3], card[4],
                                        card[1]}
           : std::array<std::string, 5>{};
    for (size_t i = 0; i < expected.size(); ++i) {
        Require(text(3 + i) == expected[i], "ReadMemberCard's card texts are not the card's");
    }
    return 0;
}
