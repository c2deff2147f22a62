/*
 * Tests TDoorlockRecordManager against both record engines through one parameterised fixture, with
 * a few SQLite-only and fixture-free cases. RecordStoreFixture makes a fresh folder and starts a
 * PostgreSQL server only for the postgres case. Its constructor opens the store, so every test
 * begins with an open store. Reopen repeats the start-up open, which is where pending lines are
 * taken in. Each test drives the store's public calls, then checks the result the way an outside
 * tool would: Query reads the raw store and LogText reads the log file, whose stamps all come from
 * a fixed clock.
 */
#include "doorlock/DoorlockRecordManager.h"

#include "doorlock/PostgresRecordEngine.h"
#include "doorlock/SqliteRecordEngine.h"
#include "doorlock/SqliteStatement.h"
#include "support/Database.h"
#include "support/LogLines.h"
#include "support/PostgresServer.h"
#include "support/ProgramFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// What differs between the engines where a test looks at the store the way an outside tool does.
struct EngineCase {
    // Used as the suffix of each test's name and by PrintTo.
    const char* name;
    // True selects a PostgreSQL server and engine in the fixture; false means the SQLite file
    // Client.db in the folder.
    bool postgres;
    const char* quote;        // the function that writes a value as an SQL literal
    const char* typeOf;       // the function that names a value's type
    const char* noRoomTable;  // the engine's message for the missing T_Room
};

// Lets GoogleTest show a failing parameter by its name instead of its raw bytes.
void PrintTo(const EngineCase& engine, std::ostream* out) {
    *out << engine.name;
}

// SQLite's own function names and missing-table text, compared verbatim by the tests.
const EngineCase kSqlite{"sqlite", false, "quote", "typeof", "no such table: T_Room"};
// PostgreSQL folds the unquoted name T_Room to lower case, hence t_room in its message.
const EngineCase kPostgres{"postgresql", true, "quote_literal", "pg_typeof",
                           "relation \"t_room\" does not exist"};

// A record store in a fresh folder, kept by the engine: the SQLite file, or a PostgreSQL server
// the fixture starts.
class RecordStoreFixture : public testing::Test {
protected:
    // Members are built before this body runs, so folder, clock, log and store already exist here;
    // the server's record store must be created before Reopen connects to it.
    explicit RecordStoreFixture(const EngineCase& engine) : engine(engine) {
        if (engine.postgres) {
            server.emplace();
            server->CreateRecordStore();
        }
        Reopen();
    }

    // Opens the store as the service does at its start.
    void Reopen() {
        // The PostgreSQL engine is handed the pending-file path directly. It is the same
        // Client.db.pending name that the SQLite case keeps next to Client.db, as the pending-line
        // test relies on for both engines.
        if (server) {
            store.Open(std::make_unique<TPostgresRecordEngine>(server->Connection()),
                       folder.Path("Client.db.pending"));
        } else {
            store.Open(folder.Path("Client.db"));
        }
    }
    // Reads the store without going through the manager, through the server's connection or by
    // opening Client.db directly, and returns every value as a string.
    Rows Query(const std::string& sql) {
        return server ? server->Query(sql) : QueryDatabase(folder.Path("Client.db"), sql);
    }
    // The whole log file, with the CRLF line ends the expectations spell out.
    std::string LogText() { return ReadLogText(folder.Path("test.LOG")); }

    // Held by reference, so the EngineCase passed in must outlive the fixture.
    const EngineCase& engine;
    // Declared before clock, log and store, which take their paths from it in declaration order.
    ProgramFolder folder{"Client.db"};
    std::optional<PostgresServer> server;
    // Every log line is stamped 2008-12-01 09:00:00 whatever times the test passes, since the log
    // reads only this clock.
    TFixedClock clock{EncodeDateTime({2008, 12, 1, 9, 0, 0})};
    TLogFile log{folder.Path("test.LOG"), clock};
    TDoorlockRecordManager store{log};
    const TDateTime monday = EncodeDateTime({2008, 12, 1, 13, 30, 0});
    // Carries 500 milliseconds, which must be stored as .500 and read back exactly.
    const TDateTime tuesday = EncodeDateTime({2008, 12, 2, 8, 15, 30, 500});
};

// The store's behaviour, whichever engine keeps it.
class DoorlockRecordManagerTest : public RecordStoreFixture,
                                  public testing::WithParamInterface<EngineCase> {
protected:
    DoorlockRecordManagerTest() : RecordStoreFixture(GetParam()) {}
};

// Runs each TEST_P once per engine, with the engine's name as the last part of the test name, e.g.
// UpdateOfAnUnknownRoomInsertsIt/sqlite.
INSTANTIATE_TEST_SUITE_P(Engines, DoorlockRecordManagerTest, testing::Values(kSqlite, kPostgres),
                         [](const testing::TestParamInfo<EngineCase>& info) {
                             return std::string(info.param.name);
                         });

// What only the SQLite file allows or shows.
class DoorlockRecordManagerSqliteTest : public RecordStoreFixture {
protected:
    // Always the SQLite engine, for what PostgreSQL's table rules do not allow or what needs the
    // file itself.
    DoorlockRecordManagerSqliteTest() : RecordStoreFixture(kSqlite) {}
};

TEST_P(DoorlockRecordManagerTest, UpdateOfAnUnknownRoomInsertsIt) {
    // A room with no row reads as 0.
    EXPECT_EQ(store.GetLastCheckInTime("000101"), 0);
    // The update finds no row, so it inserts one and logs the new room.
    store.UpdateLastCheckInTime("000101", monday);
    EXPECT_EQ(Query("select RoomNo, LastCheckInTime from T_Room"),
              (Rows{{"000101", "2008-12-01 13:30:00.000"}}));
    // The stamp is the clock's time, not the check-in time that was written.
    EXPECT_EQ(LogText(), "2008-12-01 09:00:00 新建房间000101\r\n");
    EXPECT_EQ(store.GetLastCheckInTime("000101"), monday);

    // A second update of a known room changes its row in place, so the count stays at 1.
    store.UpdateLastCheckInTime("000101", tuesday);
    EXPECT_EQ(Query("select count(*) from T_Room"), (Rows{{"1"}}));
    EXPECT_EQ(store.GetLastCheckInTime("000101"), tuesday);
}

TEST_P(DoorlockRecordManagerTest, NullTimeReadsAsZero) {
    // Written straight into the table, behind the manager, so the time column holds NULL.
    Query("insert into T_Room values ('0102', NULL)");
    EXPECT_EQ(store.GetLastCheckInTime("0102"), 0);
}

// A file kept by hand may hold two rows of a room; PostgreSQL's unique room key allows one.
TEST_F(DoorlockRecordManagerSqliteTest, TwoRowsForOneRoomAreBothUpdated) {
    // Two rows of one room added by hand; the read returns the dated one, not the NULL.
    Query("insert into T_Room values ('0103', '2008-01-01 00:00:00.000'), ('0103', NULL)");
    EXPECT_EQ(store.GetLastCheckInTime("0103"), EncodeDateTime({2008, 1, 1, 0, 0, 0}));
    // The update reaches both rows and, having matched, inserts nothing, so the log stays empty.
    store.UpdateLastCheckInTime("0103", monday);
    EXPECT_EQ(Query("select LastCheckInTime from T_Room"),
              (Rows{{"2008-12-01 13:30:00.000"}, {"2008-12-01 13:30:00.000"}}));
    EXPECT_EQ(LogText(), "");  // nothing inserted
}

TEST_P(DoorlockRecordManagerTest, RoomKeyWithAnApostropheIsJustText) {
    // Holds a quote, a semicolon and a comment mark. The checks pass only if the whole key is
    // stored and matched as one value, with T_Room left in place holding one row.
    const std::string key = "0'1; drop table T_Room; --";
    store.InsertRoom(key, monday);
    store.UpdateLastCheckInTime(key, tuesday);
    EXPECT_EQ(store.GetLastCheckInTime(key), tuesday);
    EXPECT_EQ(Query("select count(*) from T_Room"), (Rows{{"1"}}));
}

TEST_P(DoorlockRecordManagerTest, JournalRowKeepsEveryValueReadableByAnyTool) {
    // The empty RegisterId must come back as '' rather than NULL, CardNo as text, IsCopy as 1 and
    // the times as text with milliseconds. The query checks this through each engine's own quote
    // and type functions.
    store.AddIssueCardRecord("", "1001", "000101", 1, monday, monday, tuesday, true, "张三",
                             tuesday);
    EXPECT_EQ(
        Query(std::string("select RegisterId is NULL, ") + engine.quote + "(RegisterId), CardNo, " +
              engine.typeOf +
              "(CardNo), RoomNo, CardType, LastCheckInTime, CheckInTime, CheckOutTime, IsCopy, "
              "GuestName, OpratingTime from T_IssueCardRecord"),
        (Rows{{"0", "''", "1001", "text", "000101", "1", "2008-12-01 13:30:00.000",
               "2008-12-01 13:30:00.000", "2008-12-02 08:15:30.500", "1", "张三",
               "2008-12-02 08:15:30.500"}}));
}

TEST_P(DoorlockRecordManagerTest, UnreadablePendingLineIsLoggedAndTheRestGoesIn) {
    const TIssueCardRecord record{"",     "7",     "000101", 1,   monday,
                                  monday, tuesday, false,    "G", tuesday};
    // One whole line, then a second line cut short with no newline after it.
    folder.WriteFile("Client.db.pending", FormatPendingLine(record) + "\ncut off by a cra");
    // Reopening takes in the pending file: the whole line becomes a journal row, the cut line is
    // logged and dropped, and the file is removed.
    Reopen();  // as at the next start
    EXPECT_EQ(Query("select CardNo, GuestName from T_IssueCardRecord"), (Rows{{"7", "G"}}));
    EXPECT_FALSE(folder.Exists("Client.db.pending"));
    EXPECT_NE(LogText().find("中有一行无法读取, 未写入记录库: cut off by a cra\r\n"),
              std::string::npos);
}

// The journal statement, line break and all, runs as one insert on a real store, each column
// taken from the parameter of its own name.
TEST_F(DoorlockRecordManagerSqliteTest, JournalStatementFillsEachColumnFromItsParameter) {
    sqlite3* raw = nullptr;
    // Opens the store without the manager, read-write but without create, so a missing file fails
    // instead of being made.
    const int opened =
        sqlite3_open_v2(folder.Path("Client.db").c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // Takes ownership before the status is checked, because sqlite3_open_v2 can hand back a handle
    // even when it fails, and that handle still has to be closed.
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, sqlite3_close);
    ASSERT_EQ(opened, SQLITE_OK);
    const TDateTime wednesday = EncodeDateTime({2008, 12, 3, 12, 0, 0});
    const TDateTime thursday = EncodeDateTime({2008, 12, 4, 18, 20, 0});
    // Binds every named parameter of the manager's own journal statement; Execute's result, 1
    // here, counts the one inserted row.
    const int added = TSqliteStatement(db.get(), TSqliteRecordEngine::kAddIssueCardRecord)
                          .Text(":RegisterId", "REG-7")
                          .Text(":CardNo", "1001")
                          .Text(":RoomNo", "000101")
                          .Integer(":CardType", 1)
                          .DateTime(":LastCheckInTime", monday)
                          .DateTime(":CheckInTime", tuesday)
                          .DateTime(":CheckOutTime", wednesday)
                          .Boolean(":IsCopy", true)
                          .Text(":GuestName", "张三")
                          .DateTime(":OpratingTime", thursday)
                          .Execute();
    EXPECT_EQ(added, 1);
    EXPECT_EQ(
        Query("select RegisterId, CardNo, RoomNo, CardType, LastCheckInTime, CheckInTime, "
              "CheckOutTime, IsCopy, GuestName, OpratingTime from T_IssueCardRecord"),
        (Rows{{"REG-7", "1001", "000101", "1", "2008-12-01 13:30:00.000", "2008-12-02 08:15:30.500",
               "2008-12-03 12:00:00.000", "1", "张三", "2008-12-04 18:20:00.000"}}));
}

TEST(DoorlockRecordManagerMissingFileTest, FailuresAreLoggedUntilTheFileAppears) {
    Sandbox folder;
    const TFixedClock clock(EncodeDateTime({2008, 12, 1, 9, 0, 0}));
    TLogFile log(folder.Path("test.LOG"), clock);
    TDoorlockRecordManager store(log);
    // Open throws where Client.db does not exist, and it does not create the file.
    EXPECT_THROW(store.Open(folder.Path("Client.db")), std::runtime_error);
    EXPECT_FALSE(folder.Exists("Client.db"));  // never created

    // After the failed open, each call tries the file again, logs the failure and returns an empty
    // result, so two calls give two identical log lines.
    EXPECT_EQ(store.GetLastCheckInTime("0101"), 0);
    store.InsertRoom("0101", 1);
    const std::string failure =
        "2008-12-01 09:00:00 " + folder.Path("Client.db") + ": unable to open database file\r\n";
    EXPECT_EQ(ReadLogText(folder.Path("test.LOG")), failure + failure);

    // A ready-made store from the build folder; the next call finds it with no new Open.
    std::filesystem::copy_file(std::filesystem::path(DOORLOCK_BIN_DIR) / "Client.db",
                               folder.Path("Client.db"));
    store.InsertRoom("0101", EncodeDateTime({2008, 12, 1, 0, 0, 0}));
    EXPECT_EQ(store.GetLastCheckInTime("0101"), EncodeDateTime({2008, 12, 1, 0, 0, 0}));
}

TEST_P(DoorlockRecordManagerTest, MissingTableIsLoggedWithTheEngineMessage) {
    // Dropped behind the manager's back, so both later calls fail.
    Query("drop table T_Room");
    EXPECT_EQ(store.GetLastCheckInTime("0101"), 0);
    store.UpdateLastCheckInTime("0101", monday);  // a failed update inserts nothing
    // Each engine's own error text, with only the stamp in front of it.
    const std::string failure = std::string("2008-12-01 09:00:00 ") + engine.noRoomTable + "\r\n";
    EXPECT_EQ(LogText(), failure + failure);
}

}  // namespace
