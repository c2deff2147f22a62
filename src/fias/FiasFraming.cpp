/*
 * Splits one link's byte stream into FIAS records and frames outgoing ones. Feed keeps collecting_
 * and record_ between calls, so a record split across reads is finished by a later call. Each
 * finished or cut-off record goes through MakeFrame, which decodes it and parses it only when it
 * came whole.
 */
#include "fias/FiasFraming.h"

#include "host/text/TextTrim.h"

#include <utility>

namespace {

// The array has no terminating NUL, so the string_view over it uses sizeof, two bytes.
constexpr char kStxOrEtx[] = {kFiasStx, kFiasEtx};

// A frame of collected bytes: read as a record when they came whole (no cutReason), else
// malformed for that reason.
TFiasFramer::TFrame MakeFrame(std::string_view bytes, TFiasEncoding encoding,
                              std::string cutReason) {
    const std::string text = DecodeFiasBytes(bytes, encoding);
    TFiasFramer::TFrame frame{std::nullopt, LoggableText(text, kMaxLoggedFiasText),
                              std::move(cutReason)};
    // A record cut off for size or by a new STX is not parsed, and a parse failure becomes the
    // frame's error instead of escaping as an exception.
    if (frame.error.empty()) {
        try {
            frame.record = ParseFiasRecord(text);
        } catch (const TFiasMalformed& malformed) {
            frame.error = malformed.what();
        }
    }
    return frame;
}

}  // namespace

TFiasFramer::TFiasFramer(TFiasEncoding encoding)
    : encoding_(encoding), maxRecordBytes_(kMaxFiasRecordChars * MaxFiasBytesPerChar(encoding)) {}

std::vector<TFiasFramer::TFrame> TFiasFramer::Feed(std::string_view bytes) {
    std::vector<TFrame> frames;
    while (!bytes.empty()) {
        if (!collecting_) {
            const size_t stx = bytes.find(kFiasStx);
            if (stx == std::string_view::npos) {
                break;
            }
            // The bytes before the STX, and the STX itself, are dropped.
            bytes.remove_prefix(stx + 1);
            collecting_ = true;
            continue;
        }
        const size_t end = bytes.find_first_of(std::string_view(kStxOrEtx, sizeof kStxOrEtx));
        const std::string_view part = bytes.substr(0, end);
        // record_ never grows past maxRecordBytes_, so this does not underflow. When record_ is
        // full, room is 0 and any further byte before a terminator cuts the record.
        const size_t room = maxRecordBytes_ - record_.size();
        if (part.size() > room) {
            // kMaxFiasRecordChars characters never take more bytes than this, so the record is
            // malformed whatever follows, and holding more would let a peer grow it without end.
            record_.append(part.substr(0, room));
            frames.push_back(MakeFrame(record_, encoding_,
                                       "超过 " + std::to_string(maxRecordBytes_) +
                                           " 字节仍无 ETX, 其后到下一个 STX 的字节被丢弃"));
            record_.clear();
            collecting_ = false;
            // Only the bytes that were kept are consumed here. The rest, up to the next STX, is
            // skipped by the !collecting_ branch on the next pass.
            bytes.remove_prefix(room);
            continue;
        }
        record_.append(part);
        if (end == std::string_view::npos) {
            // With no terminator yet, the bytes wait in record_ for the next Feed.
            break;
        }
        const bool whole = bytes[end] == kFiasEtx;
        frames.push_back(MakeFrame(record_, encoding_, whole ? "" : "ETX 之前又收到 STX"));
        record_.clear();
        // After an ETX the next record needs a new STX, while after an STX collection goes on
        // right after it. For example, "\x02AB\x02CD\x03" gives a malformed "AB" and then the
        // record "CD".
        collecting_ = !whole;
        bytes.remove_prefix(end + 1);
    }
    return frames;
}

std::string FrameFiasRecord(const TFiasRecord& record, TFiasEncoding encoding) {
    return kFiasStx + EncodeFiasText(FormatFiasRecord(record), encoding) + kFiasEtx;
}
