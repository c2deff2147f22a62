#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// A signed 32-bit whole number in decimal: leading blanks and one sign allowed, nothing after the
// digits. Nothing for any other text or a value out of range.
std::optional<int32_t> ParseWholeNumber(std::string_view text);
