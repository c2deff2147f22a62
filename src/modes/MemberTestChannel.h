#pragma once

#include <cstdint>
#include <string>

inline constexpr const char* kHotelMemberCard = "酒店会员卡";
inline constexpr const char* kAllianceCard = "Corvane联盟卡";

// The channel the member test dialog's card buttons use: -1 for exactly "酒店会员卡", 11 for any
// other text (the second entry, or anything typed).
inline int32_t MemberTestChannel(const std::string& text) {
    return text == kHotelMemberCard ? -1 : 11;
}
