/*
 * Converts TDateTime values to and from the six-digit FIAS fields. The formatters keep the last
 * two digits of each part, and the parser accepts only a real calendar date in 2000-2099.
 */
#include "fias/FiasDates.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string TwoDigitFields(int a, int b, int c) {
    char text[16];
    // For example, 2024-03-07 becomes "240307", with % 100 cutting the year to two digits.
    std::snprintf(text, sizeof text, "%02d%02d%02d", a % 100, b % 100, c % 100);
    return text;
}

}  // namespace

std::string FiasDate(TDateTime value) {
    const DateTimeParts parts = DecodeDateTime(value);
    return TwoDigitFields(parts.year, parts.month, parts.day);
}

std::string FiasTime(TDateTime value) {
    const DateTimeParts parts = DecodeDateTime(value);
    return TwoDigitFields(parts.hour, parts.minute, parts.second);
}

std::optional<TDateTime> ParseFiasDate(std::string_view text) {
    if (text.size() != 6 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const auto two = [&](size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    DateTimeParts parts;
    parts.year = 2000 + two(0);
    parts.month = two(2);
    parts.day = two(4);
    parts.hour = 0;
    // The day is only checked against 1 here; its upper bound is checked by the round trip below.
    if (parts.month < 1 || parts.month > 12 || parts.day < 1) {
        return std::nullopt;
    }
    const TDateTime value = EncodeDateTime(parts);
    // A day past the month's end comes back as another date.
    const DateTimeParts back = DecodeDateTime(value);
    // For example, "240230" asks for 30 February, which does not come back as month 2, day 30, and
    // so is refused.
    if (back.month != parts.month || back.day != parts.day) {
        return std::nullopt;
    }
    return value;
}
