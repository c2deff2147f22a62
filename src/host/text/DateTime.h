#pragma once

#include <optional>
#include <string>
#include <string_view>

// Local date and time as days since 1899-12-30 00:00, the time of day as the fraction; before
// that day the whole days are negative and the fraction is still the time of day (-1.25 is
// 1899-12-29 06:00). Zero stands for "no known time".
using TDateTime = double;

struct DateTimeParts {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

TDateTime EncodeDateTime(const DateTimeParts& parts);

// Splits a date-time into its parts, rounded to the millisecond.
DateTimeParts DecodeDateTime(TDateTime value);

// Adds N whole minutes (N may be negative): (T * 1440 + N) / 1440, on either side of the epoch.
TDateTime AddMinutes(TDateTime value, int minutes);

// Whether the first date-time comes before the second; a plain "<" is wrong before the epoch.
bool IsBefore(TDateTime earlier, TDateTime later);

// "yyyy-mm-dd hh:nn:ss", as the log and the request dates use.
std::string FormatDateTime(TDateTime value);

// "YYYYMMDDHHNN": seconds dropped, as the encoder takes a time.
std::string FormatLockTime(TDateTime value);

// "yyyymmdd", as the log file is named.
std::string FormatDateStamp(TDateTime value);

// "YYYY-MM-DD HH:MM:SS.SSS" (ISO 8601, local time), as the record store keeps date-times.
std::string FormatIsoDateTime(TDateTime value);
// Reads that form back, and the other common ISO forms a hand may have typed into the store:
// "T" between date and time, no seconds, fractions of any length (cut to the millisecond).
// Nothing for any other text.
std::optional<TDateTime> ParseIsoDateTime(std::string_view text);

// Parses "yyyy-MM-dd hh:mm" with optional ":ss"; surrounding blanks are ignored.
// Throws std::invalid_argument ("'<text>' is not a valid date and time") for anything else,
// a month 13, a day 32 or an hour 24 included.
TDateTime ParseDateTime(std::string_view text);

// Source of the current local time; tests put a fixed clock in its place.
class TClock {
public:
    virtual ~TClock() = default;
    virtual TDateTime Now() const = 0;
};

// The machine's local clock.
const TClock& SystemClock();

// A clock that always answers the time it was given.
class TFixedClock final : public TClock {
public:
    explicit TFixedClock(TDateTime now) : now_(now) {}
    TDateTime Now() const override { return now_; }

private:
    TDateTime now_;
};
