// Request framing and UTF-8 decoding. The bytes reach TRequestReader in pieces of varying size, as
// reads from a socket would; after each piece its status must be the one the framing rule gives
// for the bytes so far. The request, and the raw bytes too, must decode to themselves when they
// are well-formed UTF-8 by an independent rule, and to the empty text when they are not.
//
// Input: one byte of switches (high bit: a run of filler kilobytes first, so that inputs of a
// few bytes cross the 16384-byte limit; the low five bits: how many; bits 5 and 6: how the bytes
// are cut into pieces), then the bytes received.

#include "FuzzSupport.h"

#include "host/net/RequestFraming.h"

#include <algorithm>

namespace {

using Status = TRequestReader::Status;

// The status the framing rule gives once `received` bytes of the stream have arrived.
Status ExpectedStatus(std::string_view stream, size_t received) {
    const size_t nul = stream.find('\0');
    if (nul != std::string_view::npos && nul < received) {
        return nul <= kMaxRequestBytes ? Status::Complete : Status::TooLong;
    }
    return received > kMaxRequestBytes ? Status::TooLong : Status::NeedMore;
}

void CheckDecode(std::string_view bytes) {
    const std::string expected = IsWellFormedUtf8(bytes) ? std::string(bytes) : std::string();
    Require(DecodeRequestText(bytes) == expected,
            "DecodeRequestText disagrees with the UTF-8 rule");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput input(data, size);
    const uint8_t switches = input.Switches();
    std::string stream;
    if (switches & 0x80) {
        stream.assign((switches & 0x1F) * size_t{1024}, 'a');
    }
    stream += input.Rest();

    TRequestReader reader;
    uint32_t cut = (switches >> 5 & 3) * 2654435761u + static_cast<uint32_t>(size);
    for (size_t received = 0; received < stream.size();) {
        cut = cut * 1103515245u + 12345u;
        // Mostly short pieces, now and then a long one, as a socket delivers them.
        const size_t piece = 1 + (cut >> 16) % ((cut & 0x100) ? 4096 : 16);
        const size_t taken = std::min(piece, stream.size() - received);
        const Status status = reader.Append(std::string_view(stream).substr(received, taken));
        received += taken;
        Require(status == ExpectedStatus(stream, received),
                "Append's status breaks the framing rule");
        Require(reader.Current() == status, "Current differs from what Append answered");
    }
    if (reader.Current() == Status::Complete) {
        Require(reader.Request() == std::string_view(stream).substr(0, stream.find('\0')),
                "the request is not the bytes before the first 0x00");
        CheckDecode(reader.Request());
    }
    CheckDecode(input.Rest());
    return 0;
}
