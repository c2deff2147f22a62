/*
 * Converts between "HH:MM" text and minutes since midnight; TwoDigits accepts one or two ASCII
 * digits per field.
 */
#include "host/text/ClockTime.h"

#include "host/text/TextTrim.h"

#include <algorithm>
#include <cstdio>

namespace {

std::optional<int32_t> TwoDigits(std::string_view text) {
    if (text.empty() || text.size() > 2 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int32_t number = 0;
    for (const char c : text) {
        number = number * 10 + (c - '0');
    }
    return number;
}

}  // namespace

std::optional<int32_t> ParseClockMinutes(std::string_view text) {
    const std::string trimmed = TrimBlanksAndControls(text);
    const std::string_view clock = trimmed;
    const size_t colon = clock.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    const auto hours = TwoDigits(clock.substr(0, colon));
    const auto minutes = TwoDigits(clock.substr(colon + 1));
    // "7:5" gives 7 * 60 + 5 = 425; "24:00" and "07:30:00" fail, the latter because "30:00" is not
    // two digits.
    if (!hours || !minutes || *hours > 23 || *minutes > 59) {
        return std::nullopt;
    }
    return *hours * 60 + *minutes;
}

std::string FormatClockMinutes(int32_t minutes) {
    char text[8];
    // The % 100 keeps the hours at two digits so the text fits the buffer; 1500 minutes give
    // "25:00", 6000 give "00:00".
    std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60 % 100, minutes % 60);
    return text;
}
