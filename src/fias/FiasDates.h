#pragma once

#include "host/text/DateTime.h"

#include <optional>
#include <string>
#include <string_view>

// FIAS dates and times: "YYMMDD" and "HHMMSS", as DA, TI, GA and GD carry them.
std::string FiasDate(TDateTime value);
std::string FiasTime(TDateTime value);
// "YYMMDD" as the start of that day (years 2000-2099); nothing for anything else.
std::optional<TDateTime> ParseFiasDate(std::string_view text);
