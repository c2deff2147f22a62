#include "fias/FiasEncoding.h"

#include "host/text/CodePage.h"

#include <algorithm>
#include <cctype>

namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Length of the well-formed UTF-8 character the text begins with; 0 when it begins with none.
// The second byte's range shuts out overlong forms, encoded surrogates and code points past
// U+10FFFF, so an overlong '|' (C0 BC) cannot pass.
size_t Utf8CharLength(std::string_view text) {
    const auto at = [text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = at(0);
    if (lead < 0x80) {
        return 1;
    }
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        return 0;
    }
    if (text.size() < length || at(1) < low || at(1) > high) {
        return 0;
    }
    for (size_t i = 2; i < length; ++i) {
        if (!IsContinuation(at(i))) {
            return 0;
        }
    }
    return length;
}

// The bytes as UTF-8, one '?' for a bad byte and the continuation bytes after it (at most four
// bytes in all), as the code page crossing does for its own bad input.
std::string WellFormedUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        size_t length = Utf8CharLength(bytes);
        if (length > 0) {
            text.append(bytes.substr(0, length));
        } else {
            text += '?';
            length = 1;
            while (length < bytes.size() && length < 4 &&
                   IsContinuation(static_cast<unsigned char>(bytes[length]))) {
                ++length;
            }
        }
        bytes.remove_prefix(length);
    }
    return text;
}

}  // namespace

size_t MaxFiasBytesPerChar(TFiasEncoding encoding) {
    return encoding == TFiasEncoding::Gbk ? 2 : 4;
}

std::string DecodeFiasBytes(std::string_view bytes, TFiasEncoding encoding) {
    return encoding == TFiasEncoding::Gbk ? GbkToUtf8(bytes) : WellFormedUtf8(bytes);
}

std::string EncodeFiasText(std::string_view text, TFiasEncoding encoding) {
    return encoding == TFiasEncoding::Gbk ? Utf8ToGbk(text) : WellFormedUtf8(text);
}
