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

// ExportJournalCsv to the stream, flushed; the number of rows. A failure of the stream throws
// std::runtime_error "<name>: cannot be written"; a failure of the store throws what the query
// throws.
size_t WriteJournalCsv(TJournalQuery& query, const TJournalFilter& filter, std::ostream& out,
                       const std::string& name);

// WriteJournalCsv to the file at the path, replacing it; the number of rows. A file that could not
// be written whole is removed again, and the error names it.
size_t WriteJournalCsvFile(TJournalQuery& query, const TJournalFilter& filter,
                           const std::string& path);
