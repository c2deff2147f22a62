/*
 * Tests the CSV export of the card journal: the header, one line per record, the quoting of text
 * cells, and the paged export that reads through a TJournalQuery. WritingWhileExporting wraps the
 * SQLite query and inserts a row after every page, to show that the export reads one unchanging
 * view. The file tests check three things. WriteJournalCsvFile writes exactly what the stream
 * version produces. It replaces an existing file. It leaves nothing behind when the path cannot be
 * written.
 */
#include "doorlock/JournalCsv.h"

#include "doorlock/SqliteJournalQuery.h"
#include "support/Database.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Every column is set, and the last time has a millisecond part that the CSV line drops.
const TIssueCardRecord kRow{"REG-7",
                            "1001",
                            "000101",
                            1,
                            EncodeDateTime({2008, 12, 1, 13, 30, 0}),
                            EncodeDateTime({2008, 12, 1, 14, 0, 0}),
                            EncodeDateTime({2008, 12, 3, 12, 0, 0}),
                            true,
                            "张三",
                            EncodeDateTime({2008, 12, 2, 8, 15, 30, 500})};

TEST(JournalCsvTest, HeaderIsTheByteOrderMarkAndTheColumnsInTableOrder) {
    // The UTF-8 byte order mark, then the column names in table order, ended by CRLF.
    EXPECT_EQ(JournalCsvHeader(),
              "\xEF\xBB\xBF"
              "RegisterId,CardNo,RoomNo,CardType,LastCheckInTime,CheckInTime,CheckOutTime,IsCopy,"
              "GuestName,OpratingTime\r\n");
}

TEST(JournalCsvTest, LineHoldsEveryColumnWithTimesToTheSecond) {
    EXPECT_EQ(JournalCsvLine(kRow),
              "REG-7,1001,000101,1,2008-12-01 13:30:00,2008-12-01 14:00:00,2008-12-03 12:00:00,1,"
              "张三,2008-12-02 08:15:30\r\n");
}

TEST(JournalCsvTest, UnknownTimesAreEmptyCells) {
    // A time of 0 means unknown and becomes an empty cell; a false IsCopy is written as 0.
    const TIssueCardRecord row{"", "7", "0101", 1, 0, 0, 0, false, "", 0};
    EXPECT_EQ(JournalCsvLine(row), ",7,0101,1,,,,0,,\r\n");
}

TEST(JournalCsvTest, TextIsQuotedOnlyWhenItMustAndNeverRunsAsAFormula) {
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"", ""},
        {"plain 0101", "plain 0101"},
        {"张三", "张三"},
        {"O'Brien", "O'Brien"},
        {"Smith, John", "\"Smith, John\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"line\nfeed", "\"line\nfeed\""},
        {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"+8613800000000", "'+8613800000000"},
        {"-2+3+cmd|' /C calc'!A0", "'-2+3+cmd|' /C calc'!A0"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\t=1", "'\t=1"},
        {"\r=1", "\"'\r=1\""},
        {"a=b", "a=b"},
        {"张=三", "张=三"},
    };
    // A cell is quoted only for a comma, double quote, CR or LF, with inner quotes doubled. A
    // leading =, +, -, @, tab or CR gets an apostrophe in front, and an = further in is left
    // alone.
    for (const auto& c : cases) {
        EXPECT_EQ(CsvText(c.text), c.field) << c.text;
    }
}

// An export read page by page while the server goes on writing: every row there when it began,
// once each, in order, and nothing written meanwhile.
class WritingWhileExporting final : public TJournalQuery {
public:
    // Keeps its own path so that Page can write through a separate connection.
    explicit WritingWhileExporting(const std::string& path) : path_(path), query_(path) {}
    size_t Count(const TJournalFilter& filter) override { return query_.Count(filter); }
    std::vector<TIssueCardRecord> Page(const TJournalFilter& filter, size_t offset,
                                       size_t limit) override {
        // The insert comes after the page has been read, so it could show up only in a later page,
        // unless a snapshot hides it.
        auto rows = query_.Page(filter, offset, limit);
        QueryDatabase(path_,
                      "insert into T_IssueCardRecord(CardNo, IsCopy, OpratingTime) values "
                      "('new', 0, '2099-01-01 00:00:00.000')");
        return rows;
    }
    // Forwarded, so the snapshot taken by the export covers the wrapped query.
    void BeginSnapshot() override { query_.BeginSnapshot(); }
    void EndSnapshot() noexcept override { query_.EndSnapshot(); }

private:
    std::string path_;
    TSqliteJournalQuery query_;
};

TEST(JournalCsvExportTest, EveryRowOnceNewestFirstAcrossPagesWhileTheServerWrites) {
    Sandbox folder;
    const std::string path = folder.Path("Client.db");
    CreateRecordStore(path);
    QueryDatabase(path,
                  "insert into T_IssueCardRecord(CardNo, RoomNo, GuestName, IsCopy, OpratingTime) "
                  "values ('1', '0101', '张三', 0, '2008-12-01 10:00:00.000'),"
                  "('2', '0102', 'Smith, John', 1, '2008-12-02 10:00:00.000'),"
                  "('3', '0101', '李四', 0, '2008-12-03 10:00:00.000'),"
                  "('4', '0103', '王五', 0, '2008-12-04 10:00:00.000'),"
                  "('5', '0101', '赵六', 0, '2008-12-05 10:00:00.000')");
    // Builds an expected line with an empty RegisterId, CardType 0 and empty check times, since
    // the inserts set only these columns.
    const auto line = [](const char* card, const char* room, const char* guest, char copy,
                         int day) {
        return std::string(",") + card + "," + room + ",0,,,," + copy + "," + guest + ",2008-12-0" +
               std::to_string(day) + " 10:00:00\r\n";
    };
    WritingWhileExporting query(path);
    std::ostringstream out;
    // A page size of 2 takes three pages for five rows, each page followed by an insert that must
    // not appear; rows come newest first.
    EXPECT_EQ(ExportJournalCsv(query, {}, out, 2), 5u);
    EXPECT_EQ(out.str(), JournalCsvHeader() + line("5", "0101", "赵六", '0', 5) +
                             line("4", "0103", "王五", '0', 4) + line("3", "0101", "李四", '0', 3) +
                             line("2", "0102", "\"Smith, John\"", '1', 2) +
                             line("1", "0101", "张三", '0', 1));

    std::ostringstream filtered;
    // Room 0101 and new cards only, with the default page size. The rows the first export added
    // have no room, so no room filter matches them.
    EXPECT_EQ(ExportJournalCsv(query, {.room = "0101", .kind = TJournalKind::NewCards}, filtered),
              3u);
    EXPECT_EQ(filtered.str(), JournalCsvHeader() + line("5", "0101", "赵六", '0', 5) +
                                  line("3", "0101", "李四", '0', 3) +
                                  line("1", "0101", "张三", '0', 1));
}

TEST(JournalCsvExportTest, AFailingStreamIsAnError) {
    Sandbox folder;
    CreateRecordStore(folder.Path("Client.db"));
    TSqliteJournalQuery query(folder.Path("Client.db"));
    std::ostringstream out;
    // The stream has already failed before the export starts.
    out.setstate(std::ios::badbit);
    EXPECT_THROW(ExportJournalCsv(query, {}, out), std::runtime_error);
}

TEST(JournalCsvExportTest, FileHoldsWhatTheStreamGetsAndAFileNotWrittenIsNamedAndGone) {
    Sandbox folder;
    CreateRecordStore(folder.Path("Client.db"));
    QueryDatabase(folder.Path("Client.db"),
                  "insert into T_IssueCardRecord(CardNo, GuestName, IsCopy, OpratingTime) values "
                  "('1', '张三', 0, '2008-12-01 10:00:00.000'), ('2', 'Li', 1, NULL)");
    TSqliteJournalQuery query(folder.Path("Client.db"));
    std::ostringstream out;
    // Two rows, the second with no time; this output is the reference the file must equal.
    EXPECT_EQ(WriteJournalCsv(query, {}, out, "standard output"), 2u);
    // A longer old file, so a file overwritten only from its start would keep trailing bytes and
    // differ.
    folder.WriteFile("old.csv", std::string(1000, 'x'));
    EXPECT_EQ(WriteJournalCsvFile(query, {}, folder.Path("old.csv")), 2u);
    EXPECT_EQ(folder.ReadFile("old.csv"), out.str());

    // Its folder does not exist, so the file cannot be opened; the error names the path and no
    // file is left behind.
    const std::string missing = folder.Path("gone/out.csv");
    try {
        WriteJournalCsvFile(query, {}, missing);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), missing + ": cannot be written");
    }
    EXPECT_FALSE(folder.Exists("gone/out.csv"));
}

}  // namespace
