/*
 * Parses signed 32-bit numbers: ParseWholeNumber strips leading spaces and one sign, then
 * SignedDigitsToInt32 converts the bare digits in the given base and applies the sign.
 */
#include "host/text/WholeNumber.h"

#include <charconv>
#include <limits>

std::optional<int32_t> SignedDigitsToInt32(bool negative, std::string_view digits, int base) {
    // from_chars itself accepts a leading '-', so without this check "--5" would pass.
    if (digits.empty() || digits.front() == '-' || digits.front() == '+') {
        return std::nullopt;
    }
    // Read into 64 bits so that -2147483648, whose magnitude does not fit int32, still passes the
    // range check; a magnitude too large even for int64 makes from_chars report an error.
    int64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

std::optional<int32_t> ParseWholeNumber(std::string_view text) {
    // Only spaces are skipped, not tabs.
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    return SignedDigitsToInt32(negative, text);
}
