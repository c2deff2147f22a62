#include "doorlock/JournalCsv.h"

#include <cstdio>
#include <fstream>
#include <ostream>
#include <stdexcept>

namespace {

constexpr const char* kLineEnd = "\r\n";

std::string DateTimeField(TDateTime value) {
    return value == 0 ? std::string() : FormatDateTime(value);
}

}  // namespace

std::string JournalCsvHeader() {
    return std::string("\xEF\xBB\xBF") +
           "RegisterId,CardNo,RoomNo,CardType,LastCheckInTime,CheckInTime,CheckOutTime,IsCopy,"
           "GuestName,OpratingTime" +
           kLineEnd;
}

std::string JournalCsvLine(const TIssueCardRecord& row) {
    return CsvText(row.registerId) + ',' + CsvText(row.cardNo) + ',' + CsvText(row.roomNo) + ',' +
           std::to_string(row.cardType) + ',' + DateTimeField(row.lastCheckInTime) + ',' +
           DateTimeField(row.checkInTime) + ',' + DateTimeField(row.checkOutTime) + ',' +
           (row.isCopy ? '1' : '0') + ',' + CsvText(row.guestName) + ',' +
           DateTimeField(row.opratingTime) + kLineEnd;
}

// Guest names come from the PMS, and through it from booking sites where guests type their own:
// a name such as =HYPERLINK(...) or -2+3+cmd|... would run as a formula when the operator opens
// the export in a spreadsheet. This file is made to be opened there (hence the byte-order mark),
// so every text cell that a spreadsheet would read as a formula gets a ' before it, as OWASP's
// "CSV injection" advice says. That changes what the cell shows, visibly and only for such a
// leading character; the unchanged value stays in Client.db. Numbers and date-times are written
// here and never begin so.
std::string CsvText(std::string_view text) {
    std::string field;
    if (!text.empty() &&
        std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) {
        field += '\'';
    }
    field += text;
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        return field;
    }
    std::string quoted = "\"";
    for (const char c : field) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

size_t ExportJournalCsv(TJournalQuery& query, const TJournalFilter& filter, std::ostream& out,
                        size_t pageSize) {
    if (pageSize == 0) {
        throw std::invalid_argument("ExportJournalCsv: a page of no rows");
    }
    const TJournalSnapshot snapshot(query);
    out << JournalCsvHeader();
    size_t written = 0;
    for (;;) {
        const std::vector<TIssueCardRecord> rows = query.Page(filter, written, pageSize);
        for (const TIssueCardRecord& row : rows) {
            out << JournalCsvLine(row);
        }
        written += rows.size();
        if (!out) {
            throw std::runtime_error("the CSV could not be written");
        }
        if (rows.size() < pageSize) {
            return written;
        }
    }
}

size_t WriteJournalCsv(TJournalQuery& query, const TJournalFilter& filter, std::ostream& out,
                       const std::string& name) {
    size_t written = 0;
    try {
        written = ExportJournalCsv(query, filter, out);
        out.flush();
    } catch (const std::exception&) {
        if (out) {
            throw;  // the store's failure, which names the store
        }
    }
    if (!out) {
        throw std::runtime_error(name + ": cannot be written");
    }
    return written;
}

size_t WriteJournalCsvFile(TJournalQuery& query, const TJournalFilter& filter,
                           const std::string& path) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        throw std::runtime_error(path + ": cannot be written");
    }
    try {
        const size_t written = WriteJournalCsv(query, filter, file, path);
        file.close();
        if (!file) {
            throw std::runtime_error(path + ": cannot be written");
        }
        return written;
    } catch (...) {
        file.close();
        std::remove(path.c_str());
        throw;
    }
}
