// Date parsing and formatting. The input is read three ways:
// - as a request date ("yyyy-MM-dd hh:mm[:ss]") and as a record-store date ("YYYY-MM-DD
//   HH:MM:SS.SSS" and the other ISO forms the store reads): each parser accepts exactly what a
//   pattern of its own accepts, gives those parts, and what it gives formats to the canonical
//   text, which the request parser reads back to the same value;
// - as the parts of a date-time of years 1 to 9999 to the millisecond: they encode and decode
//   back unchanged, and every format shows them;
// - as a date-time value anywhere in those years: it decodes to valid parts within half a
//   millisecond of the value.
// Instants are compared by a day count of this file's own, a negative value counting its day
// backwards and its time of day forwards.

#include "FuzzSupport.h"

#include "host/text/DateTime.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <regex>
#include <stdexcept>

namespace {

constexpr double kMillisecondsPerDay = 86'400'000;

bool IsLeap(int year) {
    return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

int MonthLength(int year, int month) {
    if (month == 2) {
        return IsLeap(year) ? 29 : 28;
    }
    return month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31;
}

// Days from 0001-01-01 by counting years and months.
long long OrdinalDay(int year, int month, int day) {
    const long long before = year - 1;
    long long days = before * 365 + before / 4 - before / 100 + before / 400;
    for (int m = 1; m < month; ++m) {
        days += MonthLength(year, m);
    }
    return days + day - 1;
}

// How many milliseconds apart the value's instant and the parts' instant are. Whole days are
// counted exactly in integers, so that only the fraction of the value carries rounding.
double MillisecondsApart(TDateTime value, const DateTimeParts& p) {
    const double day = std::trunc(value);
    const long long partsMs =
        (OrdinalDay(p.year, p.month, p.day) - OrdinalDay(1899, 12, 30)) * 86'400'000 +
        ((p.hour * 60LL + p.minute) * 60 + p.second) * 1000 + p.millisecond;
    const long long dayMs = static_cast<long long>(day) * 86'400'000;
    return std::fabs(static_cast<double>(partsMs - dayMs) -
                     std::fabs(value - day) * kMillisecondsPerDay);
}

bool Valid(const DateTimeParts& p) {
    return p.year >= 1 && p.year <= 9999 && p.month >= 1 && p.month <= 12 && p.day >= 1 &&
           p.day <= MonthLength(p.year, p.month) && p.hour >= 0 && p.hour <= 23 && p.minute >= 0 &&
           p.minute <= 59 && p.second >= 0 && p.second <= 59 && p.millisecond >= 0 &&
           p.millisecond <= 999;
}

bool Same(const DateTimeParts& a, const DateTimeParts& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second && a.millisecond == b.millisecond;
}

std::string Printed(const char* format, const DateTimeParts& p) {
    char text[64];
    std::snprintf(text, sizeof text, format, p.year, p.month, p.day, p.hour, p.minute, p.second,
                  p.millisecond);
    return text;
}

// Every format of the value shows its decoded parts.
void CheckFormats(TDateTime value, const DateTimeParts& p) {
    Require(FormatDateTime(value) == Printed("%04d-%02d-%02d %02d:%02d:%02d", p), "FormatDateTime");
    Require(FormatIsoDateTime(value) == Printed("%04d-%02d-%02d %02d:%02d:%02d.%03d", p),
            "FormatIsoDateTime");
    Require(FormatLockTime(value) == Printed("%04d%02d%02d%02d%02d", p), "FormatLockTime");
    Require(FormatDateStamp(value) == Printed("%04d%02d%02d", p), "FormatDateStamp");
}

int Number(const std::ssub_match& match) {
    return match.matched ? std::stoi(match.str()) : 0;
}

void CheckRequestDate(const std::string& text) {
    static const std::regex pattern(
        R"(^ *(\d{1,4})-(\d{1,2})-(\d{1,2}) +(\d{1,2}):(\d{1,2})(?::(\d{1,2}))? *$)");
    std::smatch match;
    std::optional<DateTimeParts> expected;
    if (std::regex_match(text, match, pattern)) {
        const DateTimeParts p{Number(match[1]),
                              Number(match[2]),
                              Number(match[3]),
                              Number(match[4]),
                              Number(match[5]),
                              Number(match[6]),
                              0};
        if (Valid(p)) {
            expected = p;
        }
    }
    TDateTime value = 0;
    try {
        value = ParseDateTime(text);
    } catch (const std::invalid_argument& error) {
        Require(!expected, "ParseDateTime refuses a valid date");
        // The message is a C string: a NUL in the text ends it.
        const std::string message = "'" + text + "' is not a valid date and time";
        Require(std::string(error.what()) == message.c_str(), "ParseDateTime's message");
        return;
    }
    Require(expected.has_value(), "ParseDateTime accepts what is no date");
    Require(Same(DecodeDateTime(value), *expected), "ParseDateTime's parts");
    Require(ParseDateTime(FormatDateTime(value)) == value, "FormatDateTime does not parse back");
}

void CheckStoreDate(const std::string& text) {
    static const std::regex pattern(
        R"(^(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d+))?)?$)");
    std::smatch match;
    std::optional<DateTimeParts> expected;
    if (std::regex_match(text, match, pattern)) {
        // The fraction to the millisecond: ".5" is 500, digits past the third are cut off.
        const std::string fraction = (match[7].str() + "000").substr(0, 3);
        const DateTimeParts p{Number(match[1]),   Number(match[2]), Number(match[3]),
                              Number(match[4]),   Number(match[5]), Number(match[6]),
                              std::stoi(fraction)};
        if (Valid(p)) {
            expected = p;
        }
    }
    const std::optional<TDateTime> value = ParseIsoDateTime(text);
    Require(value.has_value() == expected.has_value(),
            "ParseIsoDateTime accepts or refuses wrongly");
    if (value) {
        Require(Same(DecodeDateTime(*value), *expected), "ParseIsoDateTime's parts");
        Require(
            FormatIsoDateTime(*value) == Printed("%04d-%02d-%02d %02d:%02d:%02d.%03d", *expected),
            "FormatIsoDateTime does not give the canonical text");
    }
}

// Reads the bytes little-endian, zeros past the end.
uint64_t Bits(std::string_view bytes, size_t offset, size_t count) {
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = offset + i;
        value |=
            static_cast<uint64_t>(at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : 0)
            << (8 * i);
    }
    return value;
}

void CheckParts(std::string_view bytes) {
    DateTimeParts p;
    p.year = 1 + static_cast<int>(Bits(bytes, 0, 2) % 9999);
    p.month = 1 + static_cast<int>(Bits(bytes, 2, 1) % 12);
    p.day = 1 + static_cast<int>(Bits(bytes, 3, 1) % MonthLength(p.year, p.month));
    p.hour = static_cast<int>(Bits(bytes, 4, 1) % 24);
    p.minute = static_cast<int>(Bits(bytes, 5, 1) % 60);
    p.second = static_cast<int>(Bits(bytes, 6, 1) % 60);
    p.millisecond = static_cast<int>(Bits(bytes, 7, 2) % 1000);

    const TDateTime value = EncodeDateTime(p);
    Require(Same(DecodeDateTime(value), p), "EncodeDateTime then DecodeDateTime changes the parts");
    // A value near year 9999 resolves about 0.02 ms.
    Require(MillisecondsApart(value, p) < 0.05, "EncodeDateTime gives another instant");
    CheckFormats(value, p);
    Require(ParseIsoDateTime(FormatIsoDateTime(value)) == value,
            "the store's form does not read back");
    DateTimeParts whole = p;
    whole.millisecond = 0;
    Require(ParseDateTime(FormatDateTime(value)) == EncodeDateTime(whole),
            "the request form does not read back");
}

void CheckValue(std::string_view bytes) {
    static const TDateTime first = EncodeDateTime({1, 1, 1, 0, 0, 0, 0});
    static const TDateTime last = EncodeDateTime({9999, 12, 31, 23, 59, 59, 999});
    const double fraction =
        static_cast<double>(Bits(bytes, 9, 8) >> 11) / static_cast<double>(1ull << 53);
    const TDateTime value = first + (last - first) * fraction;
    const DateTimeParts p = DecodeDateTime(value);
    Require(Valid(p), "DecodeDateTime gives invalid parts");
    Require(MillisecondsApart(value, p) <= 0.5 + 1e-6,
            "DecodeDateTime is more than half a millisecond off");
    CheckFormats(value, p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckRequestDate(text);
    CheckStoreDate(text);
    CheckParts(text);
    CheckValue(text);
    return 0;
}
