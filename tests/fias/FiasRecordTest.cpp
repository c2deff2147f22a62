/*
 * Unit tests for parsing and formatting single FIAS records, without framing. ParseFiasRecord must
 * keep every field in order, empty and unknown ones included, and must throw TFiasMalformed with a
 * reason for bad text. FormatFiasRecord writes the type and fields back and turns bytes that would
 * end a frame into '?'. It throws std::invalid_argument for a type or id the program built wrong.
 * Record lengths and id widths are counted in characters, not bytes.
 */
#include "fias/FiasRecord.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// Lets gtest print a field as id=value when a comparison of field lists fails.
void PrintTo(const TFiasField& field, std::ostream* out) {
    *out << field.id << '=' << field.value;
}

namespace {

std::string Repeated(std::string_view piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// An id is the first two characters of a segment, whatever they are, and the rest is the value as
// it stands. So "GNRN" is a name RN, and a second G# is kept beside the first.
TEST(FiasRecordTest, ParseKeepsEveryFieldInOrder) {
    struct Case {
        const char* name;
        std::string text;
        std::string type;
        std::vector<TFiasField> fields;
    };
    const Case cases[] = {
        {"key request", "KR|RN0101|KTN|KC1|", "KR", {{"RN", "0101"}, {"KT", "N"}, {"KC", "1"}}},
        {"other field order",
         "KR|KC1|RN0101|KTN|",
         "KR",
         {{"KC", "1"}, {"RN", "0101"}, {"KT", "N"}}},
        {"last '|' missing", "KR|RN0101|KTN", "KR", {{"RN", "0101"}, {"KT", "N"}}},
        {"no fields", "LS|", "LS", {}},
        {"no fields, no '|'", "LS", "LS", {}},
        {"empty field kept", "KR|RN0101|GN|KTN|", "KR", {{"RN", "0101"}, {"GN", ""}, {"KT", "N"}}},
        {"empty last field without '|'", "KR|RN0101|GN", "KR", {{"RN", "0101"}, {"GN", ""}}},
        {"unknown field kept", "KR|ZZwhat ever|RN1|", "KR", {{"ZZ", "what ever"}, {"RN", "1"}}},
        {"ids of digits and signs",
         "KR|G#12|$2abc|K#3|G+x|A07|",
         "KR",
         {{"G#", "12"}, {"$2", "abc"}, {"K#", "3"}, {"G+", "x"}, {"A0", "7"}}},
        {"zeros and blanks belong to the value",
         "KR|RN 0101 |K#01|",
         "KR",
         {{"RN", " 0101 "}, {"K#", "01"}}},
        {"a value that looks like an id", "KR|GNRN|", "KR", {{"GN", "RN"}}},
        {"same id twice", "KR|G#|G#2|", "KR", {{"G#", ""}, {"G#", "2"}}},
        {"Chinese value", "KR|GN王億|RN0101|", "KR", {{"GN", "王億"}, {"RN", "0101"}}},
        {"id of two characters, not two bytes", "KR|億x5|", "KR", {{"億x", "5"}}},
    };
    for (const Case& c : cases) {
        const TFiasRecord record = ParseFiasRecord(c.text);
        EXPECT_EQ(record.Type(), c.type) << c.name;
        EXPECT_EQ(record.Fields(), c.fields) << c.name;
    }
}

// The record id must be exactly two upper-case letters followed by '|'. Field numbers in the
// reasons count from 1 after the type, so "KR|RN1||" fails on field 2.
TEST(FiasRecordTest, ParseRejectsMalformedTextWithTheReason) {
    struct Case {
        const char* name;
        std::string text;
        std::string reason;
    };
    const std::string noType = "记录不以两个大写字母的记录标识和 '|' 开头";
    // The explicit length 12 keeps the embedded NUL in the control-byte case, where the literal
    // alone would stop.
    const Case cases[] = {
        {"empty", "", noType},
        {"one letter", "K", noType},
        {"lower case", "kr|RN1|", noType},
        {"a digit", "K1|RN1|", noType},
        {"three letters", "KRX|RN1|", noType},
        {"no record id", "|RN1|", noType},
        {"blank before the id", " KR|RN1|", noType},
        {"empty segment first", "KR||RN1|", "第 1 个字段短于两个字符的字段标识"},
        {"empty segment last", "KR|RN1||", "第 2 个字段短于两个字符的字段标识"},
        {"one-character field", "KR|RN1|K|", "第 2 个字段短于两个字符的字段标识"},
        {"one-character last field without '|'", "KR|RN1|K", "第 2 个字段短于两个字符的字段标识"},
        {"one character of three bytes", "KR|億|", "第 1 个字段短于两个字符的字段标识"},
        {"control byte in an id", std::string("KR|R\0N0101|", 12), "第 1 个字段的标识含控制字符"},
        {"tab in an id", "KR|RN1|\tX1|", "第 2 个字段的标识含控制字符"},
    };
    for (const Case& c : cases) {
        // Every case must throw; reaching ADD_FAILURE means the text was accepted.
        try {
            ParseFiasRecord(c.text);
            ADD_FAILURE() << c.name << ": no TFiasMalformed";
        } catch (const TFiasMalformed& e) {
            EXPECT_EQ(std::string(e.what()), c.reason) << c.name;
        }
    }
}

// Five ASCII characters plus kMaxFiasRecordChars-5 three-byte characters make exactly the limit in
// characters, though roughly three times as many bytes, and that parses. One more character is
// refused, with the count in the reason.
TEST(FiasRecordTest, LengthLimitIs2000CharactersNotBytes) {
    const std::string atLimit = "KR|GN" + Repeated("张", kMaxFiasRecordChars - 5);  // 5995 bytes
    EXPECT_EQ(ParseFiasRecord(atLimit).Value("GN"), Repeated("张", kMaxFiasRecordChars - 5));

    try {
        ParseFiasRecord(atLimit + "x");
        ADD_FAILURE() << "2001 characters taken";
    } catch (const TFiasMalformed& e) {
        EXPECT_EQ(std::string(e.what()), "记录有 2001 个字符, 超过 2000");
    }
}

// Value gives the first non-empty value of an id and Has is true only when one exists, so an empty
// GN counts the same as no GN.
TEST(FiasRecordTest, EmptyFieldCountsAsAbsent) {
    const TFiasRecord record = ParseFiasRecord("KR|RN0101|GN|G#|G#2|G#3|");
    EXPECT_EQ(record.Value("RN"), "0101");
    EXPECT_TRUE(record.Has("RN"));
    EXPECT_EQ(record.Value("GN"), "");
    EXPECT_FALSE(record.Has("GN"));
    EXPECT_EQ(record.Value("DT"), "");
    EXPECT_FALSE(record.Has("DT"));
    EXPECT_EQ(record.Value("G#"), "2");  // the first one with a value
    EXPECT_TRUE(record.Has("G#"));
}

TEST(FiasRecordTest, FormatWritesTypeThenFieldsInOrder) {
    TFiasRecord answer("KA");
    answer.Add("AS", "OK").Add("CT", "Key made");
    EXPECT_EQ(FormatFiasRecord(answer), "KA|ASOK|CTKey made|");
    EXPECT_EQ(FormatFiasRecord(TFiasRecord("LS")), "LS|");
}

// Empty values, leading zeros, blanks, CR LF, a Chinese value and a repeated id all survive the
// round trip.
TEST(FiasRecordTest, FormatThenParseGivesTheSameRecord) {
    TFiasRecord record("KR");
    record.Add("RN", "0101").Add("GN", "").Add("G#", "007").Add("$1", " a b ").Add("GN", "王億");
    record.Add("CT", "line one\r\nline two");
    EXPECT_EQ(ParseFiasRecord(FormatFiasRecord(record)), record);
}

// '|', STX, ETX, NUL and DEL become '?' so a value cannot split or end the frame, while CR and LF
// are kept; the length 13 keeps the NUL in the string.
TEST(FiasRecordTest, FormatTurnsWhatWouldEndTheRecordIntoQuestionMarks) {
    TFiasRecord answer("KA");
    answer.Add("CT", std::string("a|b\x02"
                                 "c\x03"
                                 "d\x00"
                                 "e\x7F"
                                 "f\r\n",
                                 13));
    EXPECT_EQ(FormatFiasRecord(answer), "KA|CTa?b?c?d?e?f\r\n|");
}

// An empty type, lower case, three letters, a one-character id, a three-character id and an id
// holding '|' each throw.
TEST(FiasRecordTest, FormatRefusesATypeOrIdTheProgramGotWrong) {
    EXPECT_THROW(FormatFiasRecord(TFiasRecord()), std::invalid_argument);
    EXPECT_THROW(FormatFiasRecord(TFiasRecord("Ka")), std::invalid_argument);
    EXPECT_THROW(FormatFiasRecord(TFiasRecord("KAX")), std::invalid_argument);
    EXPECT_THROW(FormatFiasRecord(TFiasRecord("KA").Add("A", "x")), std::invalid_argument);
    EXPECT_THROW(FormatFiasRecord(TFiasRecord("KA").Add("ASO", "K")), std::invalid_argument);
    EXPECT_THROW(FormatFiasRecord(TFiasRecord("KA").Add("A|", "x")), std::invalid_argument);
}

}  // namespace
