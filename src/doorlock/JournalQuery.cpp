/*
 * Chooses the journal reader for the configured engine, and converts the filter's days between
 * "YYYY-MM-DD" text and calendar dates.
 */
#include "doorlock/JournalQuery.h"

#include "doorlock/PostgresJournalQuery.h"
#include "doorlock/SqliteJournalQuery.h"
#include "host/settings/StoreOption.h"

#include <cstdio>

std::unique_ptr<TJournalQuery> OpenJournalQuery(const TStoreOption& option,
                                                const std::string& dataDirectory) {
    if (option.Engine == TStoreOption::TEngine::Postgresql) {
        return std::make_unique<TPostgresJournalQuery>(option.Connection);
    }
    // The record store's file name, which this library does not link.
    return std::make_unique<TSqliteJournalQuery>(dataDirectory + "Client.db");
}

std::optional<std::chrono::year_month_day> ParseDay(std::string_view text) {
    // Only the exact shape passes: ten characters with dashes at the fifth and eighth, so
    // "2024-3-05" is refused.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    // Reads a fixed run of decimal digits into value; false at the first non-digit, and four
    // digits at most cannot overflow an int.
    const auto number = [text](size_t from, size_t digits, int& value) {
        value = 0;
        for (size_t i = from; i < from + digits; ++i) {
            if (text[i] < '0' || text[i] > '9') {
                return false;
            }
            value = value * 10 + (text[i] - '0');
        }
        return true;
    };
    int year = 0;
    int month = 0;
    int day = 0;
    if (!number(0, 4, year) || !number(5, 2, month) || !number(8, 2, day) || year < 1) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year{year},
                                           std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    // ok() rejects a month outside 1 to 12 and any day the month lacks: "2024-02-29" passes,
    // "2023-02-29" and "2024-13-01" do not.
    if (!date.ok()) {
        return std::nullopt;
    }
    return date;
}

std::string FormatDay(std::chrono::year_month_day day) {
    char text[32];
    // Zero-padded like ParseDay's input, so a parsed day formats back to the same text.
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return text;
}
