/*
 * TRequestReader buffers bytes up to the first NUL and then fixes its status at Complete or
 * TooLong. DecodeRequestText checks the buffered bytes strictly as UTF-8 and gives them back
 * unchanged, or empty on any fault.
 */
#include "host/net/RequestFraming.h"

TRequestReader::Status TRequestReader::Append(std::string_view received) {
    if (status_ != Status::NeedMore) {
        return status_;
    }
    // Bytes after the NUL in the same read are discarded. Exactly 16384 bytes before the NUL is
    // Complete; 16385 is TooLong.
    const size_t terminator = received.find('\0');
    if (terminator != std::string_view::npos) {
        buffer_.append(received.substr(0, terminator));
        status_ = buffer_.size() > kMaxRequestBytes ? Status::TooLong : Status::Complete;
        return status_;
    }
    buffer_.append(received);
    if (buffer_.size() > kMaxRequestBytes) {
        status_ = Status::TooLong;
    }
    return status_;
}

std::string DecodeRequestText(std::string_view bytes) {
    const auto at = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // The bounds check makes a sequence cut short at the end fail instead of reading past it.
    const auto continuation = [&](size_t i) { return i < bytes.size() && (at(i) & 0xC0) == 0x80; };
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char b0 = at(i);
        if (b0 < 0x80) {
            ++i;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {  // 0xC0 and 0xC1 only start overlong forms
            if (!continuation(i + 1)) {
                return {};
            }
            i += 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            if (!continuation(i + 1) || !continuation(i + 2)) {
                return {};
            }
            const unsigned codePoint =
                ((b0 & 0x0Fu) << 12) | ((at(i + 1) & 0x3Fu) << 6) | (at(i + 2) & 0x3Fu);
            // Below 0x800 is overlong (E0 80 80 gives 0); D800 to DFFF are surrogates.
            if (codePoint < 0x800 || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
                return {};
            }
            i += 3;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {  // beyond U+FFFF: an emoji in a guest name
            if (!continuation(i + 1) || !continuation(i + 2) || !continuation(i + 3)) {
                return {};
            }
            const unsigned codePoint = ((b0 & 0x07u) << 18) | ((at(i + 1) & 0x3Fu) << 12) |
                                       ((at(i + 2) & 0x3Fu) << 6) | (at(i + 3) & 0x3Fu);
            // F4 90 80 80 gives 0x110000, past the range; F0 80 80 80 is overlong.
            if (codePoint < 0x10000 || codePoint > 0x10FFFF) {
                return {};
            }
            i += 4;
        } else {
            return {};  // a continuation byte first, or no UTF-8 at all
        }
    }
    return std::string(bytes);
}
