/*
 * Tests reading the card journal through TJournalQuery on both engines: filters, ordering and
 * paging, decoding of rows, snapshots, and opening bad SQLite stores. Writer stands in for the
 * server with a read-write SQLite connection of its own, so the tests can write while a
 * TSqliteJournalQuery reads. JournalEngineTest creates either a SQLite file or a PostgreSQL server
 * and hands out the matching query. Results are compared as card numbers in the order returned, so
 * each check covers both the rows and their order.
 */
#include "doorlock/SqliteJournalQuery.h"

#include "doorlock/PostgresJournalQuery.h"
#include "doorlock/SqliteStatement.h"
#include "support/Database.h"
#include "support/PostgresServer.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

using std::chrono::year_month_day;
using Cards = std::vector<std::string>;

// Shorthand for the from and to days of a TJournalFilter.
year_month_day Day(int year, unsigned month, unsigned day) {
    return year_month_day{std::chrono::year{year}, std::chrono::month{month},
                          std::chrono::day{day}};
}

// Keeps the order the query returned, so comparing the lists also checks the ordering.
Cards CardsOf(const std::vector<TIssueCardRecord>& rows) {
    Cards cards;
    for (const TIssueCardRecord& row : rows) {
        cards.push_back(row.cardNo);
    }
    return cards;
}

// The server's side of the store: a read-write connection of its own, as doorlockd keeps one.
class Writer {
public:
    // Opens without create, so a missing store is an error. It also closes any handle the failed
    // open still returned.
    explicit Writer(const std::string& path) {
        sqlite3* raw = nullptr;
        if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(raw);
            throw std::runtime_error("cannot open " + path);
        }
        db_.reset(raw);
    }
    void Run(const char* sql) { TSqliteStatement::Run(db_.get(), sql); }
    // Leaves the write-ahead log as it is at close, as a server killed before its checkpoint.
    void KeepLogOnClose() {
        sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    // Binds both values as text; RoomNo, GuestName and the other columns stay NULL.
    void AddCard(const std::string& cardNo, const std::string& opratingTime) {
        TSqliteStatement(db_.get(),
                         "insert into T_IssueCardRecord(CardNo, IsCopy, OpratingTime) "
                         "values(:CardNo, 0, :OpratingTime)")
            .Text(":CardNo", cardNo)
            .Text(":OpratingTime", opratingTime)
            .Execute();
    }

private:
    // Starts empty with sqlite3_close as its deleter, and gets a handle only once the open has
    // succeeded.
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db_{nullptr, sqlite3_close};
};

class JournalQueryTest : public testing::Test {
protected:
    // Every test starts with a fresh store in its own folder.
    JournalQueryTest() { CreateRecordStore(Path()); }

    std::string Path() const { return folder.Path("Client.db"); }
    void Insert(const std::string& values) {
        QueryDatabase(Path(),
                      "insert into T_IssueCardRecord(CardNo, RoomNo, GuestName, IsCopy, "
                      "OpratingTime) values " +
                          values);
    }

    Sandbox folder;
};

// The journal as the operator reads it, whichever engine keeps it: the SQLite file, or a
// PostgreSQL server the fixture starts.
class JournalEngineTest : public testing::TestWithParam<const char*> {
protected:
    // The chosen store exists before any Insert or Query runs.
    JournalEngineTest() {
        if (Postgres()) {
            server.emplace();
            server->CreateRecordStore();
        } else {
            CreateRecordStore(folder.Path("Client.db"));
        }
    }

    // Only the exact text postgresql selects the server; any other parameter means SQLite.
    bool Postgres() const { return std::string(GetParam()) == "postgresql"; }
    void Insert(const std::string& values) {
        const std::string sql =
            "insert into T_IssueCardRecord(CardNo, RoomNo, GuestName, IsCopy, OpratingTime) "
            "values " +
            values;
        // Written through the server's connection or straight into the file, never through the
        // query under test.
        if (server) {
            server->Query(sql);
        } else {
            QueryDatabase(folder.Path("Client.db"), sql);
        }
    }
    // Each call gives a new query on the engine the fixture chose.
    std::unique_ptr<TJournalQuery> Query() {
        if (server) {
            return std::make_unique<TPostgresJournalQuery>(server->Connection());
        }
        return std::make_unique<TSqliteJournalQuery>(folder.Path("Client.db"));
    }

    Sandbox folder;
    std::optional<PostgresServer> server;
};

INSTANTIATE_TEST_SUITE_P(Engines, JournalEngineTest, testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return std::string(info.param); });

// Newest first, rows in the order written: C6 C5 C4 C3 C2 C1 C7. C4 and C5 share their time;
// C6 has no IsCopy, C7 no room, guest or time.
class JournalFilterTest : public JournalEngineTest {
protected:
    // C5 was written after C4 at the same time, so it comes first, and C7 with no time sorts last.
    // The room 10%1 and the names holding _ and a backslash show that LIKE wildcards in a filter
    // are matched as plain characters.
    JournalFilterTest() {
        Insert(
            "('C1', '0101', '张三', 0, '2008-12-01 09:00:00.000'),"
            "('C2', '0102', 'John Smith', 0, '2008-12-01 23:59:59.999'),"
            "('C3', '0101', '张三', 1, '2008-12-02 00:00:00.000'),"
            "('C4', '10%1', '李_四', 0, '2008-12-02 12:00:00.000'),"
            "('C5', '1011', '李四', 1, '2008-12-02 12:00:00.000'),"
            "('C6', '0201', 'a\\b', NULL, '2008-12-03 08:00:00.000'),"
            "('C7', NULL, NULL, 0, NULL)");
    }
};

struct FilterCase {
    const char* what;
    TJournalFilter filter;
    Cards cards;
};

INSTANTIATE_TEST_SUITE_P(Engines, JournalFilterTest, testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return std::string(info.param); });

TEST_P(JournalFilterTest, EachFilterGivesItsRowsNewestFirstAndTheirCount) {
    // Room and guest match anywhere in the text, ignoring case for ASCII letters. From and to are
    // whole days, with to reaching its last millisecond, so C2 at 23:59:59.999 falls on December
    // 1. A row with no time matches no day filter, and a missing IsCopy counts as a new card.
    const FilterCase cases[] = {
        {"nothing set", {}, {"C6", "C5", "C4", "C3", "C2", "C1", "C7"}},
        {"room contains", {.room = "01"}, {"C6", "C5", "C3", "C2", "C1"}},
        {"% in the room is a %", {.room = "10%"}, {"C4"}},
        {"a lone %", {.room = "%"}, {"C4"}},
        {"_ in the name is a _", {.guest = "李_"}, {"C4"}},
        {"the escape character itself", {.guest = "\\"}, {"C6"}},
        {"ASCII letters in either case", {.guest = "smith"}, {"C2"}},
        {"upper case in the filter", {.guest = "JOHN S"}, {"C2"}},
        {"Chinese name", {.guest = "张三"}, {"C3", "C1"}},
        {"quote and comment are text", {.guest = "' or 1=1 --"}, {}},
        {"from a day on", {.from = Day(2008, 12, 2)}, {"C6", "C5", "C4", "C3"}},
        {"to a day, its last millisecond", {.to = Day(2008, 12, 1)}, {"C2", "C1"}},
        {"one whole day", {.from = Day(2008, 12, 2), .to = Day(2008, 12, 2)}, {"C5", "C4", "C3"}},
        {"from after to", {.from = Day(2008, 12, 3), .to = Day(2008, 12, 1)}, {}},
        {"to the last day there is",
         {.to = Day(9999, 12, 31)},
         {"C6", "C5", "C4", "C3", "C2", "C1"}},
        {"new cards, no IsCopy counts as new",
         {.kind = TJournalKind::NewCards},
         {"C6", "C4", "C2", "C1", "C7"}},
        {"duplicates", {.kind = TJournalKind::Copies}, {"C5", "C3"}},
        {"room and duplicates", {.room = "0101", .kind = TJournalKind::Copies}, {"C3"}},
        {"name, day and new cards",
         {.guest = "李", .from = Day(2008, 12, 2), .kind = TJournalKind::NewCards},
         {"C4"}},
    };
    const std::unique_ptr<TJournalQuery> query = Query();
    for (const FilterCase& c : cases) {
        // A page of 100 covers every case, and Count must agree with its length.
        EXPECT_EQ(CardsOf(query->Page(c.filter, 0, 100)), c.cards) << c.what;
        EXPECT_EQ(query->Count(c.filter), c.cards.size()) << c.what;
    }
}

TEST_P(JournalEngineTest, PagesFollowOneAnotherAndEqualTimesComeLatestWrittenFirst) {
    // Row i is dated day 5 - i/5, so rows 0 to 4 fall on the 5th and rows 20 to 24 on the 1st.
    for (int i = 0; i < 25; ++i) {
        // Five times, five rows each, written oldest time last.
        Insert("('" + std::to_string(i) + "', '0101', 'G', 0, '2008-12-0" +
               std::to_string(5 - i / 5) + " 10:00:00.000')");
    }
    const std::unique_ptr<TJournalQuery> query = Query();
    Cards expected;
    for (int i = 0; i < 25; ++i) {
        // Within a day the latest written comes first: i = 0..4 gives 4, 3, 2, 1, 0, then i = 5..9
        // gives 9 down to 5.
        expected.push_back(std::to_string(i / 5 * 5 + 4 - i % 5));
    }
    EXPECT_EQ(CardsOf(query->Page({}, 0, 100)), expected);
    Cards paged;
    // Three pages of 10, which come back full, full, then the last 5 rows, and join up to the
    // single-call result.
    for (size_t offset = 0; offset < 30; offset += 10) {
        const Cards page = CardsOf(query->Page({}, offset, 10));
        EXPECT_EQ(page.size(), offset < 20 ? 10u : 5u);
        paged.insert(paged.end(), page.begin(), page.end());
    }
    EXPECT_EQ(paged, expected);
    EXPECT_EQ(query->Count({}), 25u);
    // An offset past the end and a zero limit give nothing; from offset 24, a limit of SIZE_MAX
    // still gives just the last row.
    EXPECT_TRUE(query->Page({}, 25, 10).empty());
    EXPECT_TRUE(query->Page({}, 0, 0).empty());
    EXPECT_EQ(query->Page({}, 24, SIZE_MAX).size(), 1u);
}

TEST_F(JournalQueryTest, RowReadsEveryColumnAndUnreadableTimesAsZero) {
    // Every column is given. The second row holds NULL, 'garbled' and an empty string as its
    // times, and all of them read back as 0.
    QueryDatabase(
        Path(),
        "insert into T_IssueCardRecord values ('REG-7', '1001', '000101', 2, "
        "'2008-12-01 13:30:00.000', '2008-12-02 08:15:30.500', '2008-12-03 12:00:00.000', "
        "1, '张三', '2008-12-04 18:20:00.000'),"
        "(NULL, '1002', '000102', NULL, NULL, 'garbled', '', NULL, NULL, "
        "'2008-12-04 18:00:00.000')");
    // Newest first, so the row at 18:20 comes before the one at 18:00.
    const std::vector<TIssueCardRecord> rows = TSqliteJournalQuery(Path()).Page({}, 0, 10);
    ASSERT_EQ(rows.size(), 2u);
    const TIssueCardRecord& full = rows[0];
    EXPECT_EQ(full.registerId, "REG-7");
    EXPECT_EQ(full.cardNo, "1001");
    EXPECT_EQ(full.roomNo, "000101");
    EXPECT_EQ(full.cardType, 2);
    EXPECT_EQ(full.lastCheckInTime, EncodeDateTime({2008, 12, 1, 13, 30, 0}));
    EXPECT_EQ(full.checkInTime, EncodeDateTime({2008, 12, 2, 8, 15, 30, 500}));
    EXPECT_EQ(full.checkOutTime, EncodeDateTime({2008, 12, 3, 12, 0, 0}));
    EXPECT_TRUE(full.isCopy);
    EXPECT_EQ(full.guestName, "张三");
    EXPECT_EQ(full.opratingTime, EncodeDateTime({2008, 12, 4, 18, 20, 0}));
    const TIssueCardRecord& sparse = rows[1];
    EXPECT_EQ(sparse.registerId, "");
    EXPECT_EQ(sparse.cardType, 0);
    EXPECT_EQ(sparse.lastCheckInTime, 0);
    EXPECT_EQ(sparse.checkInTime, 0);
    EXPECT_EQ(sparse.checkOutTime, 0);
    EXPECT_FALSE(sparse.isCopy);
    EXPECT_EQ(sparse.guestName, "");
}

TEST_F(JournalQueryTest, ReadingChangesNothingEvenWithRowsOnlyInTheWriteAheadLog) {
    {
        // Writes one row and closes, leaving it only in the write-ahead log.
        Writer server(Path());
        server.KeepLogOnClose();
        server.AddCard("1", "2008-12-01 10:00:00.000");
    }
    // Both files' bytes before the read, compared again once the query is gone.
    const std::string file = folder.ReadFile("Client.db");
    const std::string log = folder.ReadFile("Client.db-wal");
    ASSERT_FALSE(log.empty());
    {
        TSqliteJournalQuery query(Path());
        // The snapshot ends with this block, before the files are compared.
        const TJournalSnapshot snapshot(query);
        EXPECT_EQ(query.Count({}), 1u);
        EXPECT_EQ(CardsOf(query.Page({}, 0, 10)), (Cards{"1"}));
    }
    EXPECT_EQ(folder.ReadFile("Client.db"), file);
    EXPECT_EQ(folder.ReadFile("Client.db-wal"), log);
    Writer(Path()).AddCard("2", "2008-12-01 11:00:00.000");  // the server goes on as before
    // A fresh query sees the row the server added after the read.
    EXPECT_EQ(TSqliteJournalQuery(Path()).Count({}), 2u);
}

TEST_F(JournalQueryTest, ReadsWhileTheServerWritesAndSnapshotHoldsItsView) {
    Writer server(Path());
    // In WAL mode a reader is answered while the writer holds its lock.
    server.Run("PRAGMA journal_mode=WAL");
    server.AddCard("1", "2008-12-01 10:00:00.000");  // in the write-ahead log only
    TSqliteJournalQuery query(Path());
    EXPECT_EQ(query.Count({}), 1u);

    // BEGIN IMMEDIATE takes the write lock at once; the reader still sees the last commit.
    server.Run("BEGIN IMMEDIATE");
    server.AddCard("2", "2008-12-01 11:00:00.000");
    EXPECT_EQ(query.Count({}), 1u);  // not blocked, and not shown what is not committed
    server.Run("COMMIT");
    EXPECT_EQ(CardsOf(query.Page({}, 0, 10)), (Cards{"2", "1"}));

    {
        // While the snapshot lasts, card 3's commit is hidden from both Count and Page; once it
        // ends, the next Page sees it.
        const TJournalSnapshot snapshot(query);
        server.AddCard("3", "2008-12-01 12:00:00.000");
        EXPECT_EQ(query.Count({}), 2u);
        EXPECT_EQ(CardsOf(query.Page({}, 0, 10)), (Cards{"2", "1"}));
    }
    EXPECT_EQ(CardsOf(query.Page({}, 0, 10)), (Cards{"3", "2", "1"}));
}

// The server writes while the window reads; a snapshot keeps the view it began with.
TEST_P(JournalEngineTest, SnapshotHoldsItsViewWhileTheServerWrites) {
    Insert("('1', '0101', 'G', 0, '2008-12-01 10:00:00.000')");
    const std::unique_ptr<TJournalQuery> query = Query();
    {
        const TJournalSnapshot snapshot(*query);
        // Written through a different connection than the query's own.
        Insert("('2', '0101', 'G', 0, '2008-12-01 11:00:00.000')");
        EXPECT_EQ(query->Count({}), 1u);
        EXPECT_EQ(CardsOf(query->Page({}, 0, 10)), (Cards{"1"}));
    }
    EXPECT_EQ(CardsOf(query->Page({}, 0, 10)), (Cards{"2", "1"}));
}

TEST(JournalDayTest, OnlyARealDayAsYyyyMmDdIsADay) {
    // A leap day in a leap year and year 1 are accepted. Year 0, impossible days, wrong widths,
    // padding, other separators, times, full-width digits and empty text all give nullopt.
    EXPECT_EQ(ParseDay("2008-02-29"), Day(2008, 2, 29));
    EXPECT_EQ(ParseDay("0001-01-01"), Day(1, 1, 1));
    for (const char* text : {"2007-02-29", "2008-13-01", "2008-04-31", "2008-00-10", "0000-01-01",
                             "2008-1-01", "08-01-01", "2008-01-01 ", " 2008-01-01", "2008/01/01",
                             "2008-01-01 10:00", "２００８-01-01", ""}) {
        EXPECT_EQ(ParseDay(text), std::nullopt) << text;
    }
    // Month and day are padded to two digits.
    EXPECT_EQ(FormatDay(Day(2008, 2, 9)), "2008-02-09");
}

struct BadStore {
    const char* what;
    const char* content;  // nullptr: no file at all
    bool sql;             // content is SQL to make the file with, else its bytes
    // Text the error must contain; every message must also begin with the path and a colon.
    const char* message;
};

TEST(JournalQueryOpenTest, AStoreWithoutJournalIsAnErrorNamingTheFile) {
    const BadStore cases[] = {
        {"missing", nullptr, false, "unable to open database file (No such file or directory)"},
        {"not SQLite", "name,room\nJohn,0101\n", false, "file is not a database"},
        {"empty file", "", false, "holds no card journal (no table T_IssueCardRecord)"},
        {"rooms only", "create table T_Room(RoomNo TEXT, LastCheckInTime TEXT);", true,
         "holds no card journal (no table T_IssueCardRecord)"},
        {"a column missing", "create table T_IssueCardRecord(CardNo TEXT, RoomNo TEXT);", true,
         "no such column"},
    };
    for (const BadStore& c : cases) {
        Sandbox folder;
        const std::string path = folder.Path("Client.db");
        // SQL content builds a real database, other content is written as raw bytes, and nullptr
        // leaves no file at all.
        if (c.content && c.sql) {
            CreateDatabase(path, c.content);
        } else if (c.content) {
            folder.WriteFile("Client.db", c.content);
        }
        try {
            // The constructor must throw; reaching the next line fails the case.
            TSqliteJournalQuery query(path);
            ADD_FAILURE() << c.what << ": opened";
        } catch (const std::runtime_error& error) {
            const std::string message = error.what();
            EXPECT_TRUE(message.starts_with(path + ": ")) << c.what << ": " << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
        }
        // A failed open creates no missing file and removes no file that was there.
        EXPECT_EQ(folder.Exists("Client.db"), c.content != nullptr) << c.what;
    }
}

}  // namespace
