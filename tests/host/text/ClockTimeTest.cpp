/*
 * Tests that turn "hours:minutes" text into minutes since midnight and format minutes back into
 * the same two-digit form.
 */
#include "host/text/ClockTime.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(ClockTimeTest, ParsesHoursAndMinutesOfTheDay) {
    struct Case {
        std::string text;
        std::optional<int32_t> minutes;
    };
    // Blanks around the text are trimmed. Hours must be 0 to 23 with at most two digits, minutes
    // must be 0 to 59, and the colon is required. For example, "9:30" gives 9*60+30 = 570.
    const Case cases[] = {
        {"12:00", 720},          {"9:30", 570},
        {" 09:05\t", 545},       {"0:0", 0},
        {"23:59", 1439},         {"24:00", std::nullopt},
        {"12:60", std::nullopt}, {"12.00", std::nullopt},
        {"1200", std::nullopt},  {"123:00", std::nullopt},
        {"-1:00", std::nullopt}, {"12:", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseClockMinutes(c.text), c.minutes) << c.text;
    }
}

TEST(ClockTimeTest, FormatsTwoDigitsEach) {
    EXPECT_EQ(FormatClockMinutes(570), "09:30");
    EXPECT_EQ(FormatClockMinutes(0), "00:00");
    EXPECT_EQ(FormatClockMinutes(1439), "23:59");
}

}  // namespace
