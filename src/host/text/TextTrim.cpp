/*
 * Cleans text for storage and for log lines: TrimBlanksAndControls cuts bytes up to ' ' from both
 * ends, and LoggableText caps the length at a UTF-8 character boundary and turns control
 * characters into '?'.
 */
#include "host/text/TextTrim.h"

std::string TrimBlanksAndControls(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') {
        text.remove_suffix(1);
    }
    return std::string(text);
}

std::string LoggableText(std::string_view text, size_t maxBytes) {
    const bool cut = text.size() > maxBytes;
    if (cut) {
        // text[maxBytes] exists because the text is longer; e.g. maxBytes 1 on "é" (C3 A9) finds
        // A9, a continuation byte, and backs to 0.
        size_t end = maxBytes;
        // Back to the first byte of a character, so no character is split.
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            --end;
        }
        text = text.substr(0, end);
    }
    std::string loggable;
    loggable.reserve(text.size() + 3);
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // U+0080 to U+009F are C2 80 to C2 9F in UTF-8; both bytes become one '?'.
        const bool c1Control = c == 0xC2 && i + 1 < text.size() &&
                               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                               static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (c < 0x20 || c == 0x7F) {
            loggable += '?';
        } else if (c1Control) {
            loggable += '?';
            ++i;
        } else {
            loggable += static_cast<char>(c);
        }
    }
    // The marker is added after the cut, so a cut line holds up to maxBytes + 3 bytes.
    return cut ? loggable + "..." : loggable;
}
