#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A time of day as written in settings and on the FIAS link: "HH:MM", one or two digits each,
// blanks around it allowed. Minutes of the day, or nothing when it is not such a time.
std::optional<int32_t> ParseClockMinutes(std::string_view text);
// Minutes of the day as "HH:MM", two digits each.
std::string FormatClockMinutes(int32_t minutes);
