/*
 * Tests that trim control and blank characters from the ends of text and that make text safe for
 * one log line.
 */
#include "host/text/TextTrim.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextTrimTest, BlanksAndControlsGoAtBothEndsOnly) {
    EXPECT_EQ(TrimBlanksAndControls(" \tIssue Card\r\n"), "Issue Card");
    EXPECT_EQ(TrimBlanksAndControls("\x01\x1f"), "");
}

TEST(TextTrimTest, LoggableTextHasNoControlCharactersAndIsBounded) {
    struct Case {
        std::string text;
        size_t maxBytes;
        std::string loggable;
    };
    // Each control character, including the two-byte NEL, becomes one '?', while NBSP is kept.
    // Text longer than maxBytes is cut back to the last whole UTF-8 character that fits, and "..."
    // is added beyond the limit.
    const Case cases[] = {
        {"IssueCard", 64, "IssueCard"},
        {"", 64, ""},
        {"Issue\r\nCard\t", 64, "Issue??Card?"},
        {std::string("a\0b", 3), 64, "a?b"},
        {"a\x7F"
         "b",
         64, "a?b"},
        {"a\xC2\x85"
         "b\xC2\xA0",
         64, "a?b\xC2\xA0"},  // NEL is a control; NBSP is not
        {"abcdef", 6, "abcdef"},
        {"abcdefg", 6, "abcdef..."},
        {"ab张三", 4, "ab..."},  // 张 would be split at byte 4
        {"ab张三", 5, "ab张..."},
        {"ab张三", 8, "ab张三"},
        {"\n\n\n", 2, "??..."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoggableText(c.text, c.maxBytes), c.loggable) << c.text;
    }
}

}  // namespace
