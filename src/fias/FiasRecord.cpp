/*
 * Turns records into FIAS text and back, counting characters as UTF-8 code points rather than
 * bytes, so a multi-byte character counts as one toward field ids and the size limit. Formatting
 * replaces the value bytes that would break a record and throws on a bad type or id. Parsing
 * splits on '|' and takes the first two characters of each field as its id, and throws
 * TFiasMalformed on text it cannot read.
 */
#include "fias/FiasRecord.h"

#include <algorithm>
#include <utility>

namespace {

// A UTF-8 continuation byte has the form 10xxxxxx, so counting only the other bytes counts
// characters. Example: é is the bytes C3 A9, one lead byte and one continuation byte, so it counts
// as 1.
bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

size_t CharacterCount(std::string_view text) {
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuation(c); }));
}

// Bytes taken by the first `count` characters; npos when the text has fewer.
size_t PrefixBytes(std::string_view text, size_t count) {
    // Example: for "ÄB|" the first two characters take 3 bytes, 2 for Ä and 1 for B. A
    // continuation byte at the very start is counted into the first character.
    size_t bytes = 0;
    for (size_t n = 0; n < count; ++n) {
        if (bytes == text.size()) {
            return std::string_view::npos;
        }
        ++bytes;
        while (bytes < text.size() && IsContinuation(text[bytes])) {
            ++bytes;
        }
    }
    return bytes;
}

bool IsUpperLetter(char c) {
    return c >= 'A' && c <= 'Z';
}

bool IsControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

bool IsRecordType(std::string_view type) {
    return type.size() == 2 && IsUpperLetter(type[0]) && IsUpperLetter(type[1]);
}

bool IsFieldId(std::string_view id) {
    // PrefixBytes has to cover the whole text, so an id is exactly two characters: "R" and "RNX"
    // both fail.
    return PrefixBytes(id, 2) == id.size() &&
           std::none_of(id.begin(), id.end(), [](char c) { return c == '|' || IsControl(c); });
}

}  // namespace

TFiasRecord::TFiasRecord(std::string type) : type_(std::move(type)) {}

std::string TFiasRecord::Value(std::string_view id) const {
    for (const TFiasField& field : fields_) {
        // An empty field is skipped, so a later non-empty field with the same id is returned
        // instead.
        if (field.id == id && !field.value.empty()) {
            return field.value;
        }
    }
    return {};
}

bool TFiasRecord::Has(std::string_view id) const {
    return !Value(id).empty();
}

TFiasRecord& TFiasRecord::Add(std::string id, std::string value) {
    // Duplicate ids are kept; Value returns the first non-empty one among them.
    fields_.push_back({std::move(id), std::move(value)});
    return *this;
}

std::string FormatFiasRecord(const TFiasRecord& record) {
    if (!IsRecordType(record.Type())) {
        throw std::invalid_argument("FIAS record type '" + record.Type() +
                                    "' is not two upper-case letters");
    }
    std::string text = record.Type() + '|';
    for (const TFiasField& field : record.Fields()) {
        if (!IsFieldId(field.id)) {
            throw std::invalid_argument("FIAS field id '" + field.id + "' in a " + record.Type() +
                                        " record is not two characters");
        }
        text += field.id;
        for (char c : field.value) {
            // Example: the value "A|B" is written as "A?B", while CR and LF pass through
            // unchanged.
            const bool breaksRecord = c == '|' || (IsControl(c) && c != '\r' && c != '\n');
            text += breaksRecord ? '?' : c;
        }
        text += '|';
    }
    return text;
}

TFiasRecord ParseFiasRecord(std::string_view text) {
    // The limit counts the characters of the whole text, header included.
    const size_t characters = CharacterCount(text);
    if (characters > kMaxFiasRecordChars) {
        throw TFiasMalformed("记录有 " + std::to_string(characters) + " 个字符, 超过 " +
                             std::to_string(kMaxFiasRecordChars));
    }
    // Text of exactly two letters is a record with no fields; a third byte, when present, must be
    // '|'. Text shorter than two bytes fails the type test.
    if (!IsRecordType(text.substr(0, 2)) || (text.size() > 2 && text[2] != '|')) {
        throw TFiasMalformed("记录不以两个大写字母的记录标识和 '|' 开头");
    }
    TFiasRecord record{std::string(text.substr(0, 2))};
    size_t number = 0;
    // Each pass takes the text up to the next '|', or to the end when the last '|' is missing. A
    // trailing '|' ends the loop because start then reaches text.size().
    for (size_t start = 3; start < text.size();) {
        const size_t end = std::min(text.find('|', start), text.size());
        const std::string_view field = text.substr(start, end - start);
        ++number;
        const size_t idBytes = PrefixBytes(field, 2);
        // Example: "KR|RN|" gives id RN with an empty value. "KR|R|" fails at field 1, and so does
        // "KR||RN1|", because its first field is empty and has no id.
        if (idBytes == std::string_view::npos) {
            throw TFiasMalformed("第 " + std::to_string(number) + " 个字段短于两个字符的字段标识");
        }
        // No control byte belongs in FIAS data; in an id it leaves no id to answer with.
        if (!IsFieldId(field.substr(0, idBytes))) {
            throw TFiasMalformed("第 " + std::to_string(number) + " 个字段的标识含控制字符");
        }
        // The value is everything after the id, even text that looks like another id.
        record.Add(std::string(field.substr(0, idBytes)), std::string(field.substr(idBytes)));
        start = end + 1;
    }
    return record;
}
