#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// A signed 32-bit whole number in decimal: leading blanks and one sign allowed, nothing after the
// digits. Nothing for any other text or a value out of range.
std::optional<int32_t> ParseWholeNumber(std::string_view text);

// Digits alone (no sign, no blanks) in the given base, negated when asked, as a signed 32-bit
// number; nothing when they are not all digits or the value is out of range.
std::optional<int32_t> SignedDigitsToInt32(bool negative, std::string_view digits, int base = 10);
