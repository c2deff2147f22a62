/*
 * Tests conversion between UTF-8 and GBK in both directions, including how characters that cannot
 * be converted are replaced.
 */
#include "host/text/CodePage.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePageTest, ChineseRoundTripsThroughGbk) {
    EXPECT_EQ(Utf8ToGbk("张三"), "\xD5\xC5\xC8\xFD");
    EXPECT_EQ(GbkToUtf8("\xD5\xC5\xC8\xFD"), "张三");
    EXPECT_EQ(GbkToUtf8(Utf8ToGbk("房间(0101)发卡成功，卡号为：1")),
              "房间(0101)发卡成功，卡号为：1");
}

TEST(CodePageTest, AsciiPassesUnchanged) {
    EXPECT_EQ(Utf8ToGbk("Room 0101\r\n"), "Room 0101\r\n");
    EXPECT_EQ(GbkToUtf8(""), "");
}

TEST(CodePageTest, WhatGbkCannotHoldBecomesQuestionMark) {
    EXPECT_EQ(Utf8ToGbk("a\xF0\x9F\x98\x80z"), "a?z");  // U+1F600
    EXPECT_EQ(Utf8ToGbk("a\xC3(z"), "a?(z");            // broken UTF-8
    EXPECT_EQ(GbkToUtf8("a\xFF\xFFz"), "a??z");         // no GBK character
    EXPECT_EQ(GbkToUtf8("tail\xD5"), "tail?");          // cut off
}

}  // namespace
