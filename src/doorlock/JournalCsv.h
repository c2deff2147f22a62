#pragma once

#include "doorlock/IssueCardRecord.h"
#include "doorlock/JournalQuery.h"

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

// The card journal as CSV for a spreadsheet: UTF-8 with a byte-order mark (so that Chinese names
// open as such), a header line of T_IssueCardRecord's column names in table order, CR LF after
// every line, fields quoted as RFC 4180 says.

// Rows ExportJournalCsv reads at a time.
constexpr size_t kJournalExportPageSize = 10000;

// The byte-order mark and the header line.
std::string JournalCsvHeader();

// One row as a line: date-times "YYYY-MM-DD HH:MM:SS" (milliseconds dropped) and empty when
// unknown (zero); CardType a number; IsCopy 0 or 1; the texts as CsvText writes them.
std::string JournalCsvLine(const TIssueCardRecord& row);

// A text field: a ' before a leading = + - @ TAB or CR, so that no spreadsheet takes it for a
// formula; then in double quotes, its own doubled, when it holds a comma, quote, CR or LF.
std::string CsvText(std::string_view text);

// Writes the header and every row the filter lets through, newest first, reading pageSize rows at
// a time within one snapshot of the journal; the number of rows. Throws what the query throws,
// and std::runtime_error when out fails.
size_t ExportJournalCsv(TJournalQuery& query, const TJournalFilter& filter, std::ostream& out,
                        size_t pageSize = kJournalExportPageSize);
