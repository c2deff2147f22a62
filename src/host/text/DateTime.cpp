/*
 * Converts between calendar dates and TDateTime's day count with a fraction, formats and parses it
 * in the program's text forms, and supplies the local clock. Every date conversion goes through
 * DaysFromCivil and CivilFromDays, which count days from 1970-01-01, shifted by kEpochOffset so
 * that day 0 is 1899-12-30. A negative value keeps its time of day as a positive fraction, so the
 * stored form does not grow steadily before the epoch; AddMinutes and IsBefore therefore first
 * move to a linear scale. The formatters each decode once and print fixed-width fields, and the
 * two parsers fill DateTimeParts, check ranges, then encode.
 */
#include "host/text/DateTime.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace {

constexpr long long kMillisecondsPerDay = 86'400'000;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // Counts the year from March so that a leap day falls at its end; January and February belong
    // to the year before. An era is a 400-year cycle of 146097 days, rounded down for negative
    // years.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the day number of 1970-01-01 counted from 0000-03-01, so 1970-01-01 gives 0.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& year, int& month, int& day) {
    // The inverse of DaysFromCivil: moves the origin to 0000-03-01 so that the days split into
    // whole 400-year eras.
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// -25569: day 0 of TDateTime, 1899-12-30, lies 25569 days before 1970-01-01.
constexpr long long kEpochOffset = DaysFromCivil(1899, 12, 30);

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Month must be 1 to 12; both parsers check the month before calling.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

class TLocalClock final : public TClock {
public:
    TDateTime Now() const override {
        timespec now{};
        // The milliseconds come from the same reading as the seconds, so the date and the fraction
        // agree.
        clock_gettime(CLOCK_REALTIME, &now);
        tm local{};
        localtime_r(&now.tv_sec, &local);
        return EncodeDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                               local.tm_min, local.tm_sec,
                               static_cast<int>(now.tv_nsec / 1'000'000)});
    }
};

// Reads 1 to maxDigits decimal digits; false when there is none.
bool ReadNumber(std::string_view text, size_t& pos, size_t maxDigits, int& value) {
    const size_t start = pos;
    value = 0;
    // Stops at maxDigits even when more digits follow, leaving them to the next check: in
    // ParseDateTime "20241-01-01" reads 2024, then the expected '-' meets '1' and fails.
    while (pos < text.size() && pos - start < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    return pos > start;
}

bool Expect(std::string_view text, size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

}  // namespace

TDateTime EncodeDateTime(const DateTimeParts& p) {
    const long long days =
        DaysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day)) -
        kEpochOffset;
    // E.g. 12:00:00.000 gives 43,200,000 ms, half a day, so 1900-01-01 12:00 encodes as 2 + 0.5 =
    // 2.5.
    const double time = ((p.hour * 60.0 + p.minute) * 60.0 + p.second) * 1000.0 + p.millisecond;
    // Before the epoch the day counts backwards but the time of day still forwards: -1.25 is
    // 1899-12-29 06:00, so the fraction is taken away from a negative day.
    return days < 0 ? static_cast<double>(days) - time / kMillisecondsPerDay
                    : static_cast<double>(days) + time / kMillisecondsPerDay;
}

DateTimeParts DecodeDateTime(TDateTime value) {
    // A negative value counts its day backwards but its time of day forwards.
    double wholeDays = std::trunc(value);
    // Rounding to whole milliseconds can reach a full day, e.g. a fraction of 0.9999999999 gives
    // 86,400,000, which is carried into the day count.
    long long ms = std::llround(std::fabs(value - wholeDays) * kMillisecondsPerDay);
    if (ms >= kMillisecondsPerDay) {
        ms -= kMillisecondsPerDay;
        wholeDays += 1;  // the next calendar day, on either side of the epoch
    }
    DateTimeParts parts;
    CivilFromDays(static_cast<long long>(wholeDays) + kEpochOffset, parts.year, parts.month,
                  parts.day);
    parts.millisecond = static_cast<int>(ms % 1000);
    ms /= 1000;
    parts.second = static_cast<int>(ms % 60);
    ms /= 60;
    parts.minute = static_cast<int>(ms % 60);
    // After the carry ms is less than a day, so the hour stays at most 23.
    parts.hour = static_cast<int>(ms / 60);
    return parts;
}

namespace {

// Days on a scale that grows with time on both sides of the epoch (the stored form does not
// before it), and back.
double ToLinearDays(TDateTime value) {
    const double days = std::trunc(value);
    // E.g. -1.25 (1899-12-29 06:00): days -1, -1 + 0.25 = -0.75, which grows with the time of day.
    return value < 0 ? days + (days - value) : value;
}

TDateTime FromLinearDays(double linear) {
    // E.g. -0.75: floor -1, -1 - 0.25 = -1.25 again; zero and positive values pass unchanged.
    const double days = std::floor(linear);
    return days < 0 ? days - (linear - days) : linear;
}

}  // namespace

TDateTime AddMinutes(TDateTime value, int minutes) {
    // E.g. -1.25 plus 1080 minutes: -0.75 * 1440 + 1080 = 0, back to 0, 1899-12-30 00:00.
    return FromLinearDays((ToLinearDays(value) * 1440 + minutes) / 1440);
}

bool IsBefore(TDateTime earlier, TDateTime later) {
    // E.g. -1.25 (06:00) against -1.5 (12:00 of the same day): linear -0.75 < -0.5, so the first
    // is earlier.
    return ToLinearDays(earlier) < ToLinearDays(later);
}

std::string FormatDateTime(TDateTime value) {
    const DateTimeParts p = DecodeDateTime(value);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day,
                  p.hour, p.minute, p.second);
    return text;
}

std::string FormatLockTime(TDateTime value) {
    const DateTimeParts p = DecodeDateTime(value);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d", p.year, p.month, p.day, p.hour,
                  p.minute);
    return text;
}

std::string FormatDateStamp(TDateTime value) {
    const DateTimeParts p = DecodeDateTime(value);
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", p.year, p.month, p.day);
    return text;
}

std::string FormatIsoDateTime(TDateTime value) {
    const DateTimeParts p = DecodeDateTime(value);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", p.year, p.month, p.day,
                  p.hour, p.minute, p.second, p.millisecond);
    return text;
}

std::optional<TDateTime> ParseIsoDateTime(std::string_view s) {
    DateTimeParts p;
    size_t pos = 0;
    const auto exact = [&](size_t digits, int& value) {
        const size_t start = pos;
        // Demands exactly that many digits, so "2024-1-05" gives nothing.
        return ReadNumber(s, pos, digits, value) && pos - start == digits;
    };
    if (!exact(4, p.year) || !Expect(s, pos, '-') || !exact(2, p.month) || !Expect(s, pos, '-') ||
        !exact(2, p.day) || !(Expect(s, pos, ' ') || Expect(s, pos, 'T')) || !exact(2, p.hour) ||
        !Expect(s, pos, ':') || !exact(2, p.minute)) {
        return std::nullopt;
    }
    if (Expect(s, pos, ':')) {
        if (!exact(2, p.second)) {
            return std::nullopt;
        }
        if (Expect(s, pos, '.')) {
            // Any number of fraction digits; what lies beyond the millisecond is cut off.
            const size_t start = pos;
            // Scale goes 100, 10, 1, then 0, so ".5" is 500 ms and ".123456" is 123 ms.
            for (int scale = 100; pos < s.size() && s[pos] >= '0' && s[pos] <= '9';
                 ++pos, scale /= 10) {
                p.millisecond += (s[pos] - '0') * scale;
            }
            if (pos == start) {
                return std::nullopt;
            }
        }
    }
    // The day is checked against its own month and year, so 2023-02-29 is refused and 2024-02-29
    // accepted.
    if (pos != s.size() || p.year < 1 || p.month < 1 || p.month > 12 || p.day < 1 ||
        p.day > DaysInMonth(p.year, p.month) || p.hour > 23 || p.minute > 59 || p.second > 59) {
        return std::nullopt;
    }
    return EncodeDateTime(p);
}

TDateTime ParseDateTime(std::string_view text) {
    const auto fail = [text]() -> TDateTime {
        throw std::invalid_argument("'" + std::string(text) + "' is not a valid date and time");
    };
    std::string_view s = text;
    while (!s.empty() && s.front() == ' ') {
        s.remove_prefix(1);
    }
    while (!s.empty() && s.back() == ' ') {
        s.remove_suffix(1);
    }
    DateTimeParts p;
    size_t pos = 0;
    // Unlike the ISO parser, 1 to 4 digits per field are taken, so "24-1-5 9:05" is the year 24.
    if (!ReadNumber(s, pos, 4, p.year) || !Expect(s, pos, '-') || !ReadNumber(s, pos, 2, p.month) ||
        !Expect(s, pos, '-') || !ReadNumber(s, pos, 2, p.day) || !Expect(s, pos, ' ')) {
        return fail();
    }
    // One space is required above; any further spaces before the hour are skipped.
    while (pos < s.size() && s[pos] == ' ') {
        ++pos;
    }
    if (!ReadNumber(s, pos, 2, p.hour) || !Expect(s, pos, ':') ||
        !ReadNumber(s, pos, 2, p.minute)) {
        return fail();
    }
    // Seconds are optional, but a ':' after the minutes must be followed by digits.
    if (Expect(s, pos, ':') && !ReadNumber(s, pos, 2, p.second)) {
        return fail();
    }
    if (pos != s.size() || p.year < 1 || p.month < 1 || p.month > 12 || p.day < 1 ||
        p.day > DaysInMonth(p.year, p.month) || p.hour > 23 || p.minute > 59 || p.second > 59) {
        return fail();
    }
    return EncodeDateTime(p);
}

const TClock& SystemClock() {
    // A function-local static is built once, on first call, even with threads.
    static const TLocalClock clock;
    return clock;
}
