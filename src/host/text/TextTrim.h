#pragma once

#include <string>
#include <string_view>

// The text without blanks and control characters (bytes up to ' ') at both ends.
std::string TrimBlanksAndControls(std::string_view text);
