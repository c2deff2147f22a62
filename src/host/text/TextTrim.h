#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The text without blanks and control characters (bytes up to ' ') at both ends.
std::string TrimBlanksAndControls(std::string_view text);

// The text as one log line may show it when it came from a peer or a provider: every control
// character (U+0000 to U+001F, U+007F to U+009F) becomes '?', and a text of more than maxBytes
// bytes is cut at a character boundary at or before maxBytes and ends in "...".
std::string LoggableText(std::string_view text, size_t maxBytes);
