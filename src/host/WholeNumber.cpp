/*
 * Skips leading spaces and one sign by hand, reads the digits into 64 bits with std::from_chars,
 * then applies the sign and checks the 32-bit range.
 */
#include "host/WholeNumber.h"

#include <charconv>
#include <limits>

std::optional<int32_t> ParseWholeNumber(std::string_view text) {
    // Only ' ' is skipped. A tab fails the digit test.
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // This test rejects a second sign, which from_chars would otherwise accept, for example in
    // "--5".
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return std::nullopt;
    }
    int64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    const int64_t value = negative ? -magnitude : magnitude;
    // "-2147483648" passes once negated, while "2147483648" fails. More than 19 digits already
    // fails inside from_chars.
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}
