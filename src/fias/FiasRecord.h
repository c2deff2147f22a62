#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A FIAS record's text: a two-letter record id and '|', then fields, each a two-character field id,
// its value and '|' ("KR|RN0101|KTN|KC1|"). Field order carries no meaning; leading zeros and
// blanks belong to the value.

// The most characters (not bytes) a record may have between STX and ETX.
inline constexpr size_t kMaxFiasRecordChars = 2000;

struct TFiasField {
    std::string id;
    std::string value;

    friend bool operator==(const TFiasField&, const TFiasField&) = default;
};

// One record, its texts in UTF-8. Fields keep the order they came or were added in, empty and
// unknown ones included; an empty field counts as absent for Value and Has.
class TFiasRecord {
public:
    TFiasRecord() = default;
    explicit TFiasRecord(std::string type);

    // The two-letter record id ("KR").
    const std::string& Type() const { return type_; }
    // The value of the first non-empty field with this id; empty when there is none.
    std::string Value(std::string_view id) const;
    // Whether a non-empty field has this id.
    bool Has(std::string_view id) const;
    // Appends a field after the others; returns *this, so adds chain.
    TFiasRecord& Add(std::string id, std::string value);
    const std::vector<TFiasField>& Fields() const { return fields_; }

    friend bool operator==(const TFiasRecord&, const TFiasRecord&) = default;

private:
    std::string type_;
    std::vector<TFiasField> fields_;
};

// The record's text without STX and ETX: "KA|ASOK|CTKey made|". A '|' or a control character
// other than CR and LF in a value would end the field or the record early, so each becomes '?'.
// Throws std::invalid_argument when the type is not two upper-case letters or a field id is not
// two characters without '|': those come from the program, never from the peer.
std::string FormatFiasRecord(const TFiasRecord& record);

// Why a record's text cannot be read; what() is one line for the log.
class TFiasMalformed : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

// Reads one record's decoded text (without STX and ETX); the last '|' may be missing. Throws
// TFiasMalformed when the text has more than kMaxFiasRecordChars characters, does not begin with
// two upper-case letters followed by '|' (or the end), or has a field shorter than its
// two-character id, an empty one between two '|' included.
TFiasRecord ParseFiasRecord(std::string_view text);
