/*
 * Tests TDateTime, a day count as a double whose integer part counts days from 1899-12-30 and
 * whose fraction is the time of day. The tests cover encoding, decoding, minute arithmetic,
 * comparison, the fixed and ISO text forms, and the system clock. Several tests check dates before
 * the epoch, where the raw double does not order times within a day.
 */
#include "host/text/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Day 0 is 1899-12-30, so 1900-01-01 is 2. Noon adds .5, as in 39783.5.
TEST(DateTimeTest, DayCountStartsAt18991230) {
    EXPECT_EQ(EncodeDateTime({1899, 12, 30, 0, 0, 0}), 0.0);
    EXPECT_EQ(EncodeDateTime({1900, 1, 1, 0, 0, 0}), 2.0);
    EXPECT_DOUBLE_EQ(EncodeDateTime({2008, 12, 1, 12, 0, 0}), 39783.5);
}

// Decoding rounds to the nearest millisecond, so 23:59:59.999 stays on the 29th and does not round
// up into March.
TEST(DateTimeTest, DecodeRoundsToTheMillisecond) {
    const DateTimeParts p = DecodeDateTime(EncodeDateTime({2024, 2, 29, 23, 59, 59, 999}));
    EXPECT_EQ(p.year, 2024);
    EXPECT_EQ(p.month, 2);
    EXPECT_EQ(p.day, 29);
    EXPECT_EQ(p.hour, 23);
    EXPECT_EQ(p.minute, 59);
    EXPECT_EQ(p.second, 59);
    EXPECT_EQ(p.millisecond, 999);
}

// 14:00 plus 601 minutes is 00:01 the next day, and 00:10 minus 20 minutes moves back into the
// previous month.
TEST(DateTimeTest, AddMinutesMovesWholeMinutesBothWays) {
    const TDateTime checkIn = EncodeDateTime({2008, 12, 1, 14, 0, 0});
    EXPECT_EQ(FormatDateTime(AddMinutes(checkIn, -30)), "2008-12-01 13:30:00");
    EXPECT_EQ(FormatDateTime(AddMinutes(checkIn, 60 * 10 + 1)), "2008-12-02 00:01:00");
    EXPECT_EQ(FormatDateTime(AddMinutes(EncodeDateTime({2008, 12, 1, 0, 10, 0}), -20)),
              "2008-11-30 23:50:00");
}

// Before the epoch, the integer part still picks the day but the fraction counts forward from that
// day's midnight. So 1899-12-29 06:00 is -1.25, not -0.75.
TEST(DateTimeTest, DatesBeforeTheEpochKeepTheirTimeOfDay) {
    const char* const cases[] = {
        "1800-06-15 14:00:00.000", "0001-01-01 00:00:00.001", "1899-12-29 23:59:59.999",
        "1899-12-29 00:00:00.000", "1899-12-30 00:00:00.001", "9999-12-31 23:59:59.999",
    };
    for (const char* text : cases) {
        const std::optional<TDateTime> value = ParseIsoDateTime(text);
        ASSERT_TRUE(value) << text;
        EXPECT_EQ(FormatIsoDateTime(*value), text);
    }
    EXPECT_EQ(FormatDateTime(ParseDateTime("1800-06-15 14:00")), "1800-06-15 14:00:00");
    EXPECT_DOUBLE_EQ(EncodeDateTime({1899, 12, 29, 6, 0, 0}), -1.25);
}

// With that encoding, 1800 at 09:00 is a whole day count N plus .375 below zero and 21:00 is N
// plus .875 below zero. The raw doubles would therefore put the evening first, and IsBefore must
// still say the morning comes first. The same applies to AddMinutes across midnight at the epoch.
TEST(DateTimeTest, AddMinutesAndIsBeforeCrossTheEpoch) {
    const TDateTime lateOnThe29th = EncodeDateTime({1899, 12, 29, 23, 50, 0});
    const TDateTime earlyOnThe30th = EncodeDateTime({1899, 12, 30, 0, 10, 0});
    EXPECT_EQ(FormatDateTime(AddMinutes(lateOnThe29th, 20)), "1899-12-30 00:10:00");
    EXPECT_EQ(FormatDateTime(AddMinutes(earlyOnThe30th, -20)), "1899-12-29 23:50:00");
    EXPECT_EQ(FormatDateTime(AddMinutes(EncodeDateTime({1800, 6, 15, 14, 0, 0}), -30)),
              "1800-06-15 13:30:00");
    const TDateTime morning = EncodeDateTime({1800, 6, 15, 9, 0, 0});
    const TDateTime evening = EncodeDateTime({1800, 6, 15, 21, 0, 0});
    EXPECT_TRUE(IsBefore(morning, evening));
    EXPECT_FALSE(IsBefore(evening, morning));
    EXPECT_FALSE(IsBefore(morning, morning));
    EXPECT_TRUE(IsBefore(lateOnThe29th, earlyOnThe30th));
}

// The lock form is yyyymmddhhnn without seconds, and the date stamp is yyyymmdd.
TEST(DateTimeTest, Formats) {
    const TDateTime t = EncodeDateTime({2008, 12, 1, 14, 5, 9});
    EXPECT_EQ(FormatDateTime(t), "2008-12-01 14:05:09");
    EXPECT_EQ(FormatLockTime(t), "200812011405");
    EXPECT_EQ(FormatDateStamp(t), "20081201");
}

struct ParseCase {
    const char* text;
    const char* expected;  // nullptr: an error
};

// ParseDateTime accepts "year-month-day hour:minute[:second]" with one- or two-digit fields and
// blanks at either end. It checks month, day (including leap years), hour and minute. Anything
// else throws invalid_argument with the text quoted in the message.
TEST(DateTimeTest, ParseAcceptsTheFixedFormatOnly) {
    const ParseCase cases[] = {
        {"2008-12-01 14:00:00", "2008-12-01 14:00:00"},
        {"2008-12-01 14:00", "2008-12-01 14:00:00"},
        {" 2008-1-5 7:3:9 ", "2008-01-05 07:03:09"},
        {"2024-02-29 00:00", "2024-02-29 00:00:00"},
        {"2008-13-01 14:00", nullptr},
        {"2008-12-32 14:00", nullptr},
        {"2023-02-29 14:00", nullptr},
        {"2008-12-01 24:00", nullptr},
        {"2008-12-01 14:60", nullptr},
        {"2008-12-01 14", nullptr},
        {"2008-12-01 ", nullptr},
        {"2008-12-01", nullptr},
        {" 14:00:00", nullptr},
        {"2008/12/01 14:00", nullptr},
        {"01-12-2008 14:00", nullptr},
        {"2008-12-01 14:00:00 PM", nullptr},
        {"2008-12-01 14:00:", nullptr},
        {"", nullptr},
    };
    for (const ParseCase& c : cases) {
        if (c.expected) {
            EXPECT_EQ(FormatDateTime(ParseDateTime(c.text)), c.expected) << c.text;
        } else {
            try {
                ParseDateTime(c.text);
                ADD_FAILURE() << "accepted: " << c.text;
            } catch (const std::invalid_argument& error) {
                EXPECT_EQ(std::string(error.what()),
                          "'" + std::string(c.text) + "' is not a valid date and time");
            }
        }
    }
}

// ParseIsoDateTime returns nullopt instead of throwing, and it does not accept a leading blank. It
// does accept an uppercase 'T' and up to nine fraction digits: the fraction is truncated to
// milliseconds (.123456789 gives 123) and padded (.2 gives 200).
TEST(DateTimeTest, IsoFormRoundTripsToTheMillisecond) {
    const TDateTime t = EncodeDateTime({2008, 12, 1, 13, 30, 5, 250});
    EXPECT_EQ(FormatIsoDateTime(t), "2008-12-01 13:30:05.250");
    EXPECT_EQ(FormatIsoDateTime(0), "1899-12-30 00:00:00.000");
    EXPECT_EQ(ParseIsoDateTime("2008-12-01 13:30:05.250"), t);
    EXPECT_EQ(ParseIsoDateTime("2008-12-01 13:30:05"), EncodeDateTime({2008, 12, 1, 13, 30, 5}));
    // Other common ISO forms, as a hand may type them into the store.
    const std::pair<const char*, DateTimeParts> forms[] = {
        {"2008-12-01 13:30", {2008, 12, 1, 13, 30, 0}},
        {"2008-12-01T13:30:05", {2008, 12, 1, 13, 30, 5}},
        {"2008-12-01 13:30:05.2", {2008, 12, 1, 13, 30, 5, 200}},
        {"2008-12-01T13:30:05.123456789", {2008, 12, 1, 13, 30, 5, 123}},
    };
    for (const auto& [text, parts] : forms) {
        EXPECT_EQ(ParseIsoDateTime(text), EncodeDateTime(parts)) << text;
    }
    for (const char* bad :
         {"", "2008-12-01", "2008-13-01 13:30:05", "2008-12-01 13:30:05.", "2008-12-01 13",
          "2008-12-01t13:30", "2008-12-01 13:30:05Z", "01.12.2008 13:30", " 2008-12-01 13:30"}) {
        EXPECT_EQ(ParseIsoDateTime(bad), std::nullopt) << bad;
    }
}

// The bounds only show that Now reads a real clock.
TEST(DateTimeTest, SystemClockIsNearTheLocalTime) {
    const TDateTime now = SystemClock().Now();
    EXPECT_GT(now, EncodeDateTime({2020, 1, 1, 0, 0, 0}));
    EXPECT_LT(now, EncodeDateTime({2200, 1, 1, 0, 0, 0}));
}

}  // namespace
