/*
 * Runs doorlock-journal as a child process over a sandboxed Client.db holding three issued-card
 * rows, and compares its CSV export byte for byte. The fixture constructor creates the record
 * store and inserts the rows before each test, Run points --dir at the sandbox and keeps what the
 * program printed, and Cards pulls the card-number column out of the printed rows so the filter
 * tests compare only that. One test repeats the export from a PostgreSQL server named in
 * Option.ini, and one runs a copy of the program from its own folder without --dir.
 */
#include "support/ChildProcess.h"
#include "support/Database.h"
#include "support/PostgresServer.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kProgram = DOORLOCK_BIN_DIR "/doorlock-journal";
// The expected header: three bytes before the column names, which are spelt as the table spells
// them, and a CR LF ending like every data line.
const std::string kHeader =
    "\xEF\xBB\xBF"
    "RegisterId,CardNo,RoomNo,CardType,LastCheckInTime,CheckInTime,CheckOutTime,IsCopy,GuestName,"
    "OpratingTime\r\n";

// Three cards, in statement both engines take.
const char* const kInsertCards =
    "insert into T_IssueCardRecord values "
    "('R1', '1001', '0101', 1, '2008-12-01 13:30:00.000', "
    "'2008-12-01 13:30:00.000', '2008-12-03 12:00:00.000', 0, '张三', "
    "'2008-12-01 13:30:05.250'),"
    "('R1', '1002', '0101', 1, '2008-12-01 13:30:00.000', "
    "'2008-12-01 13:30:00.000', '2008-12-03 12:00:00.000', 1, '张三', "
    "'2008-12-02 09:00:00.000'),"
    "('R2', '1003', '0203', 1, '2008-12-02 15:00:00.000', "
    "'2008-12-02 15:00:00.000', '2008-12-04 12:00:00.000', 0, '=Smith, John', "
    "'2008-12-02 15:00:01.000')";
// Those cards as CSV lines, newest first.
const std::string kCardLines =
    "R2,1003,0203,1,2008-12-02 15:00:00,2008-12-02 15:00:00,"
    "2008-12-04 12:00:00,0,\"'=Smith, John\",2008-12-02 15:00:01\r\n"
    "R1,1002,0101,1,2008-12-01 13:30:00,2008-12-01 13:30:00,"
    "2008-12-03 12:00:00,1,张三,2008-12-02 09:00:00\r\n"
    "R1,1001,0101,1,2008-12-01 13:30:00,2008-12-01 13:30:00,"
    "2008-12-03 12:00:00,0,张三,2008-12-01 13:30:05\r\n";

class DoorlockJournalTest : public testing::Test {
protected:
    // Each test starts from a fresh sandbox store holding the same three cards.
    DoorlockJournalTest() {
        CreateRecordStore(folder.Path("Client.db"));
        QueryDatabase(folder.Path("Client.db"), kInsertCards);
    }

    // Runs the program on the folder's store unless the arguments name their own --dir.
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--dir", folder.Dir()});
        ChildProcess journal(kProgram, args);
        const int status = journal.Wait();
        output = journal.Output();
        errors = journal.Errors();
        return status;
    }

    // The card numbers of the output's rows, in order.
    std::vector<std::string> Cards() const {
        std::vector<std::string> cards;
        std::istringstream lines(output);
        std::string line;
        // Output with no lines at all leaves cards empty.
        std::getline(lines, line);  // the header
        while (std::getline(lines, line)) {
            // The card number is the second field, between the first and second commas; for
            // "R2,1003,0203,..." start is 3, the next comma is at 7, and substr(3, 4) gives
            // "1003".
            const size_t start = line.find(',') + 1;
            cards.push_back(line.substr(start, line.find(',', start) - start));
        }
        return cards;
    }

    Sandbox folder;
    std::string output;
    std::string errors;
};

TEST_F(DoorlockJournalTest, WritesEveryRowAsCsvNewestFirst) {
    EXPECT_EQ(Run({}), 0);
    // The expected lines follow OpratingTime from newest to oldest and drop the milliseconds
    // (13:30:05.250 prints as 13:30:05). The guest name that begins with = comes out quoted,
    // because it holds a comma, and with an apostrophe in front.
    EXPECT_EQ(output, kHeader + kCardLines);
    EXPECT_EQ(errors, "");
}

// Option.ini names a PostgreSQL store: the same rows come out the same; a store it cannot reach
// is named by its host and database.
TEST_F(DoorlockJournalTest, WritesThePostgresqlStoreThatTheSettingsName) {
    PostgresServer server;
    server.CreateRecordStore();
    server.Query(kInsertCards);
    // The settings switch the store to PostgreSQL through [Store] Engine and Connection, and the
    // export must match the SQLite one exactly.
    folder.WriteFile("Option.ini",
                     "[Store]\r\nEngine=postgresql\r\nConnection=" + server.Connection() + "\r\n");
    EXPECT_EQ(Run({}), 0) << errors;
    EXPECT_EQ(output, kHeader + kCardLines);
    // --copy keeps only rows with IsCopy 1, which here is card 1002 alone.
    EXPECT_EQ(Run({"--copy"}), 0) << errors;
    EXPECT_EQ(Cards(), std::vector<std::string>{"1002"});

    // Once the server is stopped the export fails with status 1, and standard error names the host
    // and the doorlock database.
    server.Stop();
    EXPECT_EQ(Run({}), 1);
    EXPECT_TRUE(errors.starts_with("doorlock-journal: PostgreSQL host=")) << errors;
    EXPECT_NE(errors.find(" dbname=doorlock: "), std::string::npos) << errors;
}

TEST_F(DoorlockJournalTest, OptionsFilterTheRows) {
    // Taken together, the cases show these rules. --room matches part of the room number (02 finds
    // 0203). --guest ignores case (smith finds Smith). % is taken literally and matches nothing.
    // --from and --to compare the day of OpratingTime and include the whole day at each end. --new
    // keeps IsCopy 0 rows and combines with --room.
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> cards;
    } cases[] = {
        {{"--room", "0101"}, {"1002", "1001"}},
        {{"--room=02"}, {"1003"}},
        {{"--guest", "张"}, {"1002", "1001"}},
        {{"--guest", "smith"}, {"1003"}},
        {{"--from", "2008-12-02"}, {"1003", "1002"}},
        {{"--to", "2008-12-01"}, {"1001"}},
        {{"--from", "2008-12-02", "--to=2008-12-02"}, {"1003", "1002"}},
        {{"--new"}, {"1003", "1001"}},
        {{"--copy"}, {"1002"}},
        {{"--new", "--room", "0101"}, {"1001"}},
        {{"--room", "%"}, {}},
    };
    for (const auto& c : cases) {
        // args[0] labels each failure, because several cases share an option.
        EXPECT_EQ(Run(c.args), 0) << c.args[0] << errors;
        EXPECT_EQ(Cards(), c.cards) << c.args[0];
    }
}

TEST_F(DoorlockJournalTest, OutputFileHoldsWhatStandardOutputWould) {
    // ASSERT, because the expected file content is taken from this run's standard output.
    ASSERT_EQ(Run({"--copy"}), 0);
    const std::string expected = output;
    // The old file is longer than the new export, so an exact match shows the file is replaced
    // from its start and not left with old bytes at its end.
    folder.WriteFile("old.csv", "an earlier export, longer than this one will be ..........");
    EXPECT_EQ(Run({"--copy", "--output", folder.Path("old.csv")}), 0);
    EXPECT_EQ(output, "");
    EXPECT_EQ(folder.ReadFile("old.csv"), expected);
}

TEST_F(DoorlockJournalTest, ExitStatusSaysWhatWentWrong) {
    // missing ends in a slash and does not exist, so the expected messages join it straight to
    // Client.db and out.csv.
    const std::string missing = folder.Path("gone/");
    const struct {
        std::vector<std::string> args;
        int status;
        std::string errors;  // the start of standard error
    } cases[] = {
        {{"--bogus"}, 64, "doorlock-journal: unknown argument: --bogus\n\nUsage: doorlock-journal"},
        {{"--from", "2008-02-30"},
         64,
         "doorlock-journal: --from takes a day as YYYY-MM-DD, not "
         "'2008-02-30'\n\nUsage:"},
        {{"--to=2008-12-1"}, 64, "doorlock-journal: --to takes a day as YYYY-MM-DD"},
        {{"--from", "2008-12-02", "--to", "2008-12-01"},
         64,
         "doorlock-journal: --from 2008-12-02 is after --to 2008-12-01"},
        {{"--new", "--copy"}, 64, "doorlock-journal: --new and --copy exclude each other"},
        {{"--room"}, 64, "doorlock-journal: --room needs a value"},
        {{"--new=1"}, 64, "doorlock-journal: --new takes no value"},
        {{"--output="}, 64, "doorlock-journal: --output needs a file name"},
        {{"--dir", missing},
         1,
         "doorlock-journal: " + missing +
             "Client.db: unable to open database file (No such file or directory)\n"},
        {{"--output", missing + "out.csv"},
         1,
         "doorlock-journal: " + missing + "out.csv: cannot be written\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.args), c.status) << c.args[0];
        EXPECT_TRUE(errors.starts_with(c.errors)) << c.args[0] << ": " << errors;
        EXPECT_EQ(output, "") << c.args[0];
    }
    // Neither the failing --dir nor the failing --output may create the missing folder.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(DoorlockJournalTest, HelpAndVersionAnswerOnStandardOutput) {
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_TRUE(output.starts_with("Usage: doorlock-journal [--dir DIR]")) << output;
    EXPECT_EQ(errors, "");
    EXPECT_EQ(Run({"--version"}), 0);
    EXPECT_EQ(output, "doorlock-journal " DOORLOCK_VERSION "\n");
}

TEST(DoorlockJournalProgramTest, WithoutDirReadsTheStoreBesideTheProgram) {
    Sandbox folder;
    // A copy of the program in a folder of its own, run without --dir, must read the Client.db
    // beside it.
    std::filesystem::copy_file(kProgram, folder.Path("doorlock-journal"));
    CreateRecordStore(folder.Path("Client.db"));
    QueryDatabase(folder.Path("Client.db"),
                  "insert into T_IssueCardRecord(CardNo, OpratingTime) values "
                  "('here', '2008-12-01 10:00:00.000')");
    ChildProcess journal(folder.Path("doorlock-journal"), {"--new"});
    EXPECT_EQ(journal.Wait(), 0) << journal.Errors();
    // The row sets only CardNo and OpratingTime; the other text columns print empty and CardType
    // and IsCopy print 0.
    EXPECT_EQ(journal.Output(), kHeader + ",here,,0,,,,0,,2008-12-01 10:00:00\r\n");
}

}  // namespace
