#include "fias/FiasEncoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FiasEncodingTest, SettingIsUtf8OrGbkInAnyLetterCase) {
    EXPECT_EQ(ParseFiasEncoding("UTF-8"), TFiasEncoding::Utf8);
    EXPECT_EQ(ParseFiasEncoding("utf-8"), TFiasEncoding::Utf8);
    EXPECT_EQ(ParseFiasEncoding("GBK"), TFiasEncoding::Gbk);
    EXPECT_EQ(ParseFiasEncoding("gbk"), TFiasEncoding::Gbk);
    EXPECT_EQ(ParseFiasEncoding("Gbk"), TFiasEncoding::Gbk);
    for (const char* other : {"", "UTF8", "UTF-16", "GB2312", " GBK", "GBK ", "latin1"}) {
        EXPECT_EQ(ParseFiasEncoding(other), std::nullopt) << other;
    }
    EXPECT_STREQ(FiasEncodingName(TFiasEncoding::Utf8), "UTF-8");
    EXPECT_STREQ(FiasEncodingName(TFiasEncoding::Gbk), "GBK");
}

TEST(FiasEncodingTest, Utf8LinkKeepsCharactersAndMarksBadBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"ascii", "KR|RN0101|", "KR|RN0101|"},
        {"two-, three- and four-byte", "GNM\xC3\xBCller 王億 \xF0\x9F\x98\x80",
         "GNM\xC3\xBCller 王億 \xF0\x9F\x98\x80"},
        {"latin-1 name", "GNM\xFCller|", "GNM?ller|"},
        {"overlong '|' is no separator",
         "GNa\xC0\xBC"
         "b|",
         "GNa?b|"},
        {"cut character before '|'", "GN\xE7\x8E|RN1|", "GN?|RN1|"},
        {"encoded surrogate", "GN\xED\xA0\x80|", "GN?|"},
        {"past U+10FFFF", "GN\xF4\x90\x80\x80|", "GN?|"},
        {"continuation bytes alone", "GN\x80\x80\x80\x80\x80|", "GN??|"},
        {"cut off at the end", "GN\xF0\x9F\x98", "GN?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeFiasBytes(c.bytes, TFiasEncoding::Utf8), c.text) << c.name;
    }
}

TEST(FiasEncodingTest, GbkLinkDecodesTrailBytesThatLookLikeSeparators) {
    EXPECT_EQ(DecodeFiasBytes("GN\xCD\xF5\x83\x7C|", TFiasEncoding::Gbk), "GN王億|");
    EXPECT_EQ(DecodeFiasBytes("GN\xFF|RN1|", TFiasEncoding::Gbk), "GN?|RN1|");
    EXPECT_EQ(DecodeFiasBytes("GN\xCD", TFiasEncoding::Gbk), "GN?");
}

TEST(FiasEncodingTest, EncodeGivesTheLinkBytes) {
    EXPECT_EQ(EncodeFiasText("GN王億|", TFiasEncoding::Gbk), "GN\xCD\xF5\x83\x7C|");
    EXPECT_EQ(EncodeFiasText("GN\xF0\x9F\x98\x80|", TFiasEncoding::Gbk), "GN?|");
    EXPECT_EQ(EncodeFiasText("GN王億|", TFiasEncoding::Utf8), "GN王億|");
    EXPECT_EQ(EncodeFiasText("GN\xE7\x8E|", TFiasEncoding::Utf8), "GN?|");
}

TEST(FiasEncodingTest, OneCharacterTakesAtMostFourBytesInUtf8AndTwoInGbk) {
    EXPECT_EQ(MaxFiasBytesPerChar(TFiasEncoding::Utf8), 4u);
    EXPECT_EQ(MaxFiasBytesPerChar(TFiasEncoding::Gbk), 2u);
}

}  // namespace
