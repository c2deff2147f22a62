// The police handler fed whole request texts, over a fake guest-data source whose guest comes from
// the input. After each request:
// - no source: no reply; no current guest: the empty PoliceResponse;
// - a guest whose GenderID is no whole number: no reply;
// - otherwise one PoliceResponse holding one Guest of its twelve elements in order, each the
//   guest's text as given (IdCardTypeID 11, SalutationID one more than GenderID): no text of the
//   guest can add, drop or forge an element.
//
// Input: one byte of switches (bit 0: a source is installed, 1: it has a current guest), then the
// guest's ten texts in the order of TGuestInfo without the two the reply derives (RoomNo,
// EnterTime, IdCardNo, Name, Nationality, GenderID, CountryCode, ProvinceCode, Address, Birthday),
// each ended by 0x00, then the bytes received.

#include "FuzzSupport.h"

#include "host/log/LogFile.h"
#include "host/text/DateTime.h"
#include "modes/PoliceMessageHandler.h"

#include <algorithm>
#include <limits>

namespace {

class TFuzzPolice final : public TBasePolice {
public:
    void ShowOptions() override {}
    const TGuestInfo* GetCurrentGuest() override { return hasGuest ? &guest : nullptr; }

    TGuestInfo guest;
    bool hasGuest = false;
};

// Leading blanks, one sign, decimal digits, within 32 bits signed.
std::optional<int64_t> WholeNumber(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        text.remove_prefix(1);
    }
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    int64_t magnitude = 0;
    for (const char digit : text) {
        magnitude = std::min<int64_t>(magnitude * 10 + (digit - '0'), int64_t{1} << 40);
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput input(data, size);
    const uint8_t switches = input.Switches();
    TFuzzPolice police;
    police.hasGuest = switches & 2;
    TGuestInfo& g = police.guest;
    for (std::string* text :
         {&g.RoomNo, &g.EnterTime, &g.IdCardNo, &g.Name, &g.Nationality, &g.GenderID,
          &g.CountryCode, &g.ProvinceCode, &g.Address, &g.Birthday}) {
        *text = XmlCharacters(input.Field());
    }
    g.IdCardTypeID = "99";
    g.SalutationID = "77";
    const std::optional<std::string> request = ServerRequestText(input.Rest());
    if (!request) {
        return -1;
    }
    const bool installed = switches & 1;

    TPoliceMessageHandler handler(DiscardedLog(), installed ? &police : nullptr);
    const std::optional<std::string> reply = ReplyOf(handler, *request);
    const std::optional<int64_t> gender = WholeNumber(g.GenderID);
    if (!installed || (police.hasGuest && !gender)) {
        Require(!reply, "a reply without a source or for a guest whose GenderID is no number");
        return 0;
    }
    Require(reply.has_value(), "no reply from an installed source");
    if (!police.hasGuest) {
        Require(*reply == "<PoliceResponse></PoliceResponse>", "the reply when there is no guest");
        return 0;
    }
    pugi::xml_document document;
    const pugi::xml_node root = ReplyRoot(document, *reply, "PoliceResponse");
    const pugi::xml_node guest = root.first_child();
    Require(guest && guest == root.last_child() && std::string_view(guest.name()) == "Guest" &&
                !guest.first_attribute(),
            "the reply does not hold one Guest");
    const auto elements = TextElements(guest);
    const std::pair<std::string, std::string> expected[] = {
        {"RoomNo", g.RoomNo},
        {"EnterTime", g.EnterTime},
        {"IdCardTypeID", "11"},
        {"IdCardNo", g.IdCardNo},
        {"Name", g.Name},
        {"Nationality", g.Nationality},
        {"GenderID", g.GenderID},
        {"SalutationID", std::to_string(*gender + 1)},
        {"CountryCode", g.CountryCode},
        {"ProvinceCode", g.ProvinceCode},
        {"Address", g.Address},
        {"Birthday", g.Birthday},
    };
    Require(elements && elements->size() == std::size(expected),
            "the Guest does not have its twelve elements");
    for (size_t i = 0; i < std::size(expected); ++i) {
        Require((*elements)[i] == expected[i], "a Guest element is not the guest's text");
    }
    return 0;
}
