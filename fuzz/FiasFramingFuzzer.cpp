// The FIAS link's framing and records. The bytes reach a framer whole and, in a second one, in
// pieces of varying size, as reads from a socket would: both must give the same frames. Every
// record must format without an error and read back as itself; framed on a link again it must
// come back whole; a frame's log text has no control characters and is bounded (a cut one ends
// in "...").
//
// Input: one byte of switches (bit 0: GBK instead of UTF-8; bits 1-3: the piece size less one),
// then the bytes received.

#include "FuzzSupport.h"

#include "fias/FiasFraming.h"

#include <algorithm>

namespace {

bool SameFrames(const std::vector<TFiasFramer::TFrame>& a,
                const std::vector<TFiasFramer::TFrame>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.record == y.record && x.text == y.text && x.error == y.error;
    });
}

void CheckFrame(const TFiasFramer::TFrame& frame, TFiasEncoding encoding) {
    // A cut text ends in "...".
    Require(frame.text.size() <= kMaxLoggedFiasText + 3, "a frame's log text is over its bound");
    Require(std::none_of(frame.text.begin(), frame.text.end(),
                         [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }),
            "a frame's log text holds a control character");
    if (!frame.record) {
        Require(!frame.error.empty(), "a malformed frame does not say why");
        return;
    }
    Require(frame.error.empty(), "a record comes with an error");
    const std::string text = FormatFiasRecord(*frame.record);
    const TFiasRecord again = ParseFiasRecord(text);
    Require(FormatFiasRecord(again) == text, "a formatted record does not read back as itself");
    Require(again.Type() == frame.record->Type() &&
                again.Fields().size() == frame.record->Fields().size(),
            "a formatted record lost its type or a field");

    TFiasFramer link(encoding);
    const auto frames = link.Feed(FrameFiasRecord(*frame.record, encoding));
    Require(frames.size() == 1 && frames.front().record.has_value(),
            "a framed record does not come back whole");
    if (encoding == TFiasEncoding::Utf8) {
        Require(FormatFiasRecord(*frames.front().record) == text,
                "a framed record comes back changed");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput input(data, size);
    const uint8_t switches = input.Switches();
    const TFiasEncoding encoding = (switches & 1) != 0 ? TFiasEncoding::Gbk : TFiasEncoding::Utf8;
    const size_t piece = ((switches >> 1) & 7) + 1;
    const std::string_view bytes = input.Rest();

    TFiasFramer whole(encoding);
    const auto frames = whole.Feed(bytes);
    TFiasFramer split(encoding);
    std::vector<TFiasFramer::TFrame> pieces;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        for (auto& frame : split.Feed(bytes.substr(at, piece))) {
            pieces.push_back(std::move(frame));
        }
    }
    Require(SameFrames(frames, pieces), "the frames depend on how the bytes were cut");
    for (const auto& frame : frames) {
        CheckFrame(frame, encoding);
    }
    return 0;
}
