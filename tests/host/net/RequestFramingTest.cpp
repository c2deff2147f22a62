#include "host/net/RequestFraming.h"

#include <gtest/gtest.h>

namespace {

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::string expected;
};

TEST(RequestFramingTest, DecodeKeepsWellFormedTextAndEmptiesAnythingElse) {
    const DecodeCase cases[] = {
        {"ascii with CR LF", "<a>\r\n</a>", "<a>\r\n</a>"},
        {"two- and three-byte", "\xC3\xA9张三", "\xC3\xA9张三"},
        {"highest BMP", "\xEF\xBF\xBF", "\xEF\xBF\xBF"},
        {"four-byte character", "a\xF0\x9F\x98\x80", "a\xF0\x9F\x98\x80"},
        {"highest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", ""},
        {"overlong four-byte", "\xF0\x8F\xBF\xBF", ""},
        {"four-byte cut off", "\xF0\x9F\x98", ""},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", ""},
        {"overlong slash", "a\xC0\xAF", ""},
        {"overlong NUL", "\xC0\x80", ""},
        {"overlong three-byte", "\xE0\x80\xAF", ""},
        {"encoded surrogate low end", "\xED\xA0\x80", ""},
        {"encoded surrogate high end", "\xED\xBF\xBF", ""},
        {"continuation first",
         "\x80"
         "abc",
         ""},
        {"bad continuation", "\xE5\x41\x41", ""},
        {"cut off at the end", "ok\xE5\xBC", ""},
        {"latin-1 byte", "caf\xE9", ""},
        {"empty", "", ""},
    };
    for (const DecodeCase& c : cases) {
        EXPECT_EQ(DecodeRequestText(c.bytes), c.expected) << c.name;
    }
}

TEST(RequestFramingTest, ReaderStopsAtTheFirstNulWithinTheLimit) {
    TRequestReader reader;
    EXPECT_EQ(reader.Append("ab"), TRequestReader::Status::NeedMore);
    EXPECT_EQ(reader.Append(std::string_view("c\0d\0", 4)), TRequestReader::Status::Complete);
    EXPECT_EQ(reader.Request(), "abc");
    EXPECT_EQ(reader.Append("more"), TRequestReader::Status::Complete);
    EXPECT_EQ(reader.Request(), "abc");
}

TEST(RequestFramingTest, ReaderLimitIs16384BytesBeforeTheNul) {
    TRequestReader exact;
    EXPECT_EQ(exact.Append(std::string(kMaxRequestBytes, 'x')), TRequestReader::Status::NeedMore);
    EXPECT_EQ(exact.Append(std::string_view("\0", 1)), TRequestReader::Status::Complete);

    TRequestReader over;
    EXPECT_EQ(over.Append(std::string(kMaxRequestBytes + 1, 'x')), TRequestReader::Status::TooLong);

    TRequestReader overInOneChunk;
    EXPECT_EQ(overInOneChunk.Append(std::string(kMaxRequestBytes + 1, 'x') + '\0'),
              TRequestReader::Status::TooLong);
}

}  // namespace
