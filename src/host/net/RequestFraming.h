#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Wire framing of a request: UTF-8 bytes ended by one 0x00, at most 16384 bytes before it.

constexpr size_t kMaxRequestBytes = 16384;
constexpr size_t kMaxReceiveBytes = 32768;

// Collects received bytes until the first 0x00.
class TRequestReader {
public:
    enum class Status { NeedMore, Complete, TooLong };

    // Adds newly received bytes and says where the request stands. After Complete or TooLong
    // nothing more is taken.
    Status Append(std::string_view received);
    Status Current() const { return status_; }

    // The request bytes, without the 0x00; only meaningful once Complete.
    const std::string& Request() const { return buffer_; }

private:
    std::string buffer_;
    Status status_ = Status::NeedMore;
};

// Checks the request bytes as UTF-8 and gives them back as the request text. Anything malformed —
// a bad or missing continuation byte, an overlong form, an encoded surrogate, a code point past
// U+10FFFF, a continuation byte in first place — gives the empty text, never a partly decoded
// one, so no hidden NUL or slash reaches a handler.
std::string DecodeRequestText(std::string_view bytes);
