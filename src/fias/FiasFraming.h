#pragma once

#include "fias/FiasEncoding.h"
#include "fias/FiasRecord.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// On the wire a record is STX + its bytes + ETX. Neither control byte occurs inside a GBK or UTF-8
// character, so records are cut out in bytes; each is decoded whole before it is split into
// fields, because a GBK trail byte can be '|' (億 is 83 7C).
inline constexpr char kFiasStx = '\x02';
inline constexpr char kFiasEtx = '\x03';

// The most bytes of a frame's text before "...", so a log line stays short.
inline constexpr size_t kMaxLoggedFiasText = 512;

// Cuts the records out of one link's byte stream; a malformed record is reported and the stream
// goes on. Bytes outside STX…ETX are ignored. An STX before the ETX of the record being collected
// makes that record malformed and starts a new one. A record that has more bytes than
// kMaxFiasRecordChars characters can take (MaxFiasBytesPerChar) and still no ETX is malformed at
// once, and the bytes up to the next STX are ignored, its ETX among them.
class TFiasFramer {
public:
    explicit TFiasFramer(TFiasEncoding encoding);

    struct TFrame {
        std::optional<TFiasRecord> record;  // empty: malformed
        std::string text;   // the decoded text as a log line shows it (LoggableText)
        std::string error;  // why it is malformed, one line; empty for a record
    };

    // Every frame these bytes complete, in order; an unfinished record waits for the next bytes.
    std::vector<TFrame> Feed(std::string_view bytes);

private:
    TFiasEncoding encoding_;
    size_t maxRecordBytes_;
    bool collecting_ = false;  // after an STX, before its ETX
    std::string record_;       // the bytes collected since that STX
};

// STX + the record's text in the link's encoding + ETX; throws as FormatFiasRecord does.
std::string FrameFiasRecord(const TFiasRecord& record, TFiasEncoding encoding);
