/*
 * Starts the doorlockd service as a child process from a ProgramFolder holding the program, the
 * encoder library, Install.ini and Client.db, with an Option.ini that names a free port, and
 * checks its console lines, exit status, log folder, the simulated encoder's EncoderSim.log and
 * the record store. The tests cover stops on signals, a stop while the store is locked, startup
 * failures, --dir, --check, --set-password, a PostgreSQL store and a low open-file limit. Tests
 * read the daemon's first line, the start message, before connecting or signalling.
 */
#include "host/settings/SysOption.h"
#include "support/ChildProcess.h"
#include "support/LogLines.h"
#include "support/PostgresServer.h"
#include "support/ProgramFolder.h"
#include "support/Sandbox.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

class DoorlockdTest : public testing::Test {
protected:
    DoorlockdTest() {
        // The default settings only set the port; tests needing more rewrite Option.ini before
        // starting the daemon.
        folder.WriteFile("Option.ini",
                         "[SysOption]\r\nDoorlockPortNo=" + std::to_string(port) + "\r\n");
    }

    // Tests compare this with "" to show that nothing was logged beside the program.
    std::string LogText() const { return ReadLogFolderText(folder.Dir()); }

    unsigned short port = FreePort();
    // port is declared first, so it already holds a free port when the constructor body writes it
    // into Option.ini.
    ProgramFolder folder{"doorlockd", "liblockdll.so", "Install.ini", "Client.db"};
};

TEST_F(DoorlockdTest, StartsServesAndStopsInOrderOnEachStopSignal) {
    // Each stop signal gets a fresh daemon, so SIGTERM and SIGINT must each give the stop line and
    // status 0.
    for (int signal : {SIGTERM, SIGINT}) {
        ChildProcess daemon(folder.Path("doorlockd"));
        EXPECT_EQ(daemon.ReadLine(), "门锁接口监听服务器已经启动...");
        TestClient idle(port);  // a connection that never sends must not hold up the stop
        // The request ends in a NUL byte, which is appended as a char because a string literal
        // would end at it.
        Exchange(port, std::string("<DoorRequest type=\"ReadCard\"/>") + '\0');
        daemon.Signal(signal);
        EXPECT_EQ(daemon.ReadLine(), "接口监听服务器已经停止。");
        EXPECT_EQ(daemon.Wait(), 0) << daemon.Errors();
        // The idle client sees the stream end with no data, so the daemon closed it while
        // stopping.
        EXPECT_EQ(idle.ReadToEnd(), "");
    }
    // The log is read once after both runs, so either run's logged message satisfies this.
    EXPECT_NE(LogText().find("收到消息: \r\n<DoorRequest type=\"ReadCard\"/>"), std::string::npos);
}

// A stop while requests wait behind a record store that another process holds locked: the
// waiting requests are dropped, the stop gives up waiting after five seconds, and still the
// running request finishes and replies before the encoder and the store close. The sanitizer
// build runs this too: nothing may be used after it was freed.
TEST_F(DoorlockdTest, StopWithABusyStoreLetsTheRunningRequestFinishBeforeClosing) {
    // SaveDoorlockRecord and UseNativeDoorlockDb are set so that an IssueCard has to write to the
    // record store, which is held locked below.
    folder.WriteFile(
        "Option.ini",
        "[SysOption]\r\nDoorlockPortNo=" + std::to_string(port) +
            "\r\n[DoorlockOption]\r\nSaveDoorlockRecord=1\r\nUseNativeDoorlockDb=1\r\n");
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(folder.Path("Client.db").c_str(), &holder), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock and holds it until the ROLLBACK below, so the
    // daemon's write has to wait.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    ChildProcess daemon(folder.Path("doorlockd"));
    EXPECT_EQ(daemon.ReadLine(), "门锁接口监听服务器已经启动...");
    const std::string request =
        "<DoorRequest type=\"IssueCard\"><RequestID/><A>R</A><A>00</A><A>01</A><A>301</A><A>G</A>"
        "<A>2026-12-16</A><A>14:00:00</A><A>2026-12-18</A><A>12:00:00</A><A>1</A></DoorRequest>";
    const auto start = std::chrono::steady_clock::now();
    // running gets a 30-second read timeout because its reply comes only after the store is
    // released, eight seconds after start.
    TestClient running(port, std::chrono::seconds(30)), second(port), third(port);
    running.Send(request + '\0');
    // The 100 ms pause lets running's request reach the server first and become the running one;
    // second and third then wait behind it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    second.Send(request + '\0');
    third.Send(request + '\0');
    std::this_thread::sleep_for(std::chrono::seconds(2));
    daemon.Signal(SIGTERM);
    // The stop gives up at seven seconds; the running request's journal row is still waiting for
    // the store then, and gets it before its own five seconds are over.
    std::this_thread::sleep_until(start + std::chrono::seconds(8));
    // Releasing the lock lets the running request's journal row in, after which it replies.
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);

    // A stop that times out ends in status 1 and prints only that line on standard error. The stop
    // line never appears on standard output.
    EXPECT_EQ(daemon.Wait(), 1);
    EXPECT_EQ(daemon.Errors(), "Terminate Thread Timeout\n");  // and no sanitizer report
    EXPECT_EQ(daemon.Output(), "门锁接口监听服务器已经启动...\n");
    EXPECT_NE(running.ReadToEnd().find("<ResultCode>200</ResultCode>"), std::string::npos);
    // The two waiting requests are dropped: their connections close without a reply.
    EXPECT_EQ(second.ReadToEnd(), "");
    EXPECT_EQ(third.ReadToEnd(), "");

    // Exactly one DupKey call shows only the running request reached the encoder, and EndSession
    // as the last line shows the encoder closed after it.
    const auto journal = folder.ReadLines("EncoderSim.log");
    EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                            [](const std::string& line) { return line.starts_with("DupKey"); }),
              1);
    EXPECT_EQ(journal.back(), "EndSession\t00000000");
    const std::string log = LogText();
    size_t dropped = 0;
    // Each search resumes one past the last hit, counting the logged drops; one is expected for
    // each waiting client.
    for (size_t at = 0; (at = log.find("服务停止, 未执行请求: IssueCard (客户端 127.0.0.1:", at)) !=
                        std::string::npos;
         ++at) {
        ++dropped;
    }
    EXPECT_EQ(dropped, 2u);
    EXPECT_NE(log.find("Terminate Thread Timeout"), std::string::npos);
}

TEST_F(DoorlockdTest, OpensTheEncoderAtStartAndClosesItAfterTheServer) {
    ChildProcess daemon(folder.Path("doorlockd"));
    EXPECT_EQ(daemon.ReadLine(), "门锁接口监听服务器已经启动...");
    // The log shows the encoder opened on COM1 as soon as the start line is printed.
    EXPECT_NE(LogText().find("初始化成功: COM1\r\n"), std::string::npos);
    // Right after start the simulated encoder has only its StartSession_v2 call; EndSession is
    // appended only after the stop.
    EXPECT_EQ(folder.ReadFile("EncoderSim.log"),
              "StartSession_v2\t1\t9\t286c6f63616c29\t537973\t00000000\n");
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.ReadLine(), "接口监听服务器已经停止。");
    EXPECT_EQ(daemon.Wait(), 0);
    EXPECT_EQ(folder.ReadFile("EncoderSim.log"),
              "StartSession_v2\t1\t9\t286c6f63616c29\t537973\t00000000\nEndSession\t00000000\n");
}

TEST_F(DoorlockdTest, DoesNotStartWithoutTheEncoderLibrary) {
    std::filesystem::remove(folder.Path("liblockdll.so"));
    ChildProcess daemon(folder.Path("doorlockd"));
    EXPECT_EQ(daemon.Wait(), 127);  // the loader refuses the program
    EXPECT_NE(daemon.Errors().find("liblockdll.so"), std::string::npos);
    // Nothing reaches standard output, since the program never ran.
    EXPECT_EQ(daemon.Output(), "");
}

TEST_F(DoorlockdTest, TakenPortEndsWithStatusOneAndSaysWhy) {
    // TakenPort keeps the port occupied for the whole test, so the daemon's bind fails.
    const TakenPort taken(port);

    ChildProcess daemon(folder.Path("doorlockd"));
    EXPECT_EQ(daemon.Wait(), 1);
    // The bind failure is reported on standard error with the port and in the log, and the daemon
    // exits 1 without a start line.
    EXPECT_EQ(daemon.Errors(),
              "端口 " + std::to_string(port) +
                  ": Could not bind socket. Address and port are already in use.\n");
    EXPECT_EQ(daemon.Output(), "");
    EXPECT_NE(LogText().find("Could not bind socket. Address and port are already in use."),
              std::string::npos);
}

TEST_F(DoorlockdTest, LogStartsWithProgramVersionDirectoryAndPort) {
    ChildProcess daemon(folder.Path("doorlockd"));
    EXPECT_EQ(daemon.ReadLine(), "门锁接口监听服务器已经启动...");
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.Wait(), 0);
    // The first log entry names the program version, the data directory and the port.
    EXPECT_EQ(LogEntries(LogText()).front(), std::string("doorlockd ") + DOORLOCK_VERSION +
                                                 ", 数据目录 " + folder.Dir() + ", 端口 " +
                                                 std::to_string(port));
}

// Two services on one directory would share the encoder, the log and the store.
TEST_F(DoorlockdTest, SecondServiceOnTheSameDirectoryStopsBeforeOpeningTheEncoder) {
    ChildProcess first(folder.Path("doorlockd"));
    EXPECT_EQ(first.ReadLine(), "门锁接口监听服务器已经启动...");
    ChildProcess second(folder.Path("doorlockd"));
    // The second daemon exits 1 while the first keeps running.
    EXPECT_EQ(second.Wait(), 1);
    EXPECT_EQ(second.Errors(), "doorlockd: " + folder.Dir() +
                                   ": another doorlockd or doorlock-gui is already using this "
                                   "directory\n");
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(), 0);
    // A single StartSession_v2 across both runs shows the second daemon quit before opening the
    // encoder.
    int sessions = 0;
    for (const std::string& call : folder.ReadLines("EncoderSim.log")) {
        sessions += call.starts_with("StartSession_v2") ? 1 : 0;
    }
    EXPECT_EQ(sessions, 1);
}

TEST_F(DoorlockdTest, DirKeepsSettingsLogAndStoreInTheDataDirectory) {
    Sandbox data;
    // The data folder has its own port and settings, so the reply on dataPort shows the daemon
    // read Option.ini from --dir and not from the program folder.
    const unsigned short dataPort = FreePort();
    data.WriteFile("Option.ini", "[SysOption]\r\nDoorlockPortNo=" + std::to_string(dataPort) +
                                     "\r\n[DoorlockOption]\r\nSaveDoorlockRecord=1\r\n");
    // The store is copied from the program folder so that the data folder has a usable Client.db.
    std::filesystem::copy_file(folder.Path("Client.db"), data.Path("Client.db"));
    ChildProcess daemon(folder.Path("doorlockd"), {"--dir", data.Dir()});
    EXPECT_EQ(daemon.ReadLine(), "门锁接口监听服务器已经启动...");
    const std::string reply = Exchange(
        dataPort,
        std::string("<DoorRequest type=\"IssueCard\"><RequestID/><A>R1</A><A>00</A><A>01</A>"
                    "<A>01</A><A>Guest</A><A>2008-12-01</A><A>14:00:00</A><A>2008-12-03</A>"
                    "<A>12:00:00</A><A>0</A></DoorRequest>") +
            '\0');
    EXPECT_NE(reply.find("<ResultCode>200</ResultCode>"), std::string::npos) << reply;
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.Wait(), 0) << daemon.Errors();

    EXPECT_NE(ReadLogFolderText(data.Dir()).find(", 数据目录 " + data.Dir()), std::string::npos);
    // The log went to the data folder only, and the data folder's store holds exactly the one
    // issued card.
    EXPECT_EQ(LogText(), "");  // nothing beside the program
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(data.Path("Client.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(db, "select count(*) from T_IssueCardRecord", -1, &rows, nullptr);
    ASSERT_EQ(sqlite3_step(rows), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(rows, 0), 1);
    sqlite3_finalize(rows);
    sqlite3_close(db);
}

TEST_F(DoorlockdTest, ArgumentsItDoesNotTakeEndWithUsageAndStatus64) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string output;  // the start of standard output
        std::string errors;  // the start of standard error
    };
    // Help and version answer with status 0 and nothing on standard error. Usage errors end in 64,
    // including --check together with --set-password. A directory that does not exist ends in 1.
    const Case cases[] = {
        {{"--help"}, 0, "Usage: doorlockd [--dir DIR]", ""},
        {{"--version"}, 0, std::string("doorlockd ") + DOORLOCK_VERSION + "\n", ""},
        {{"--verbose"}, 64, "", "doorlockd: unknown argument: --verbose\n\nUsage: doorlockd"},
        {{"--dir"}, 64, "", "doorlockd: --dir needs a directory\n"},
        {{"--check", "--set-password"}, 64, "", "doorlockd: only one of"},
        {{"--dir", "/nonexistent/doorlock"}, 1, "", "doorlockd: /nonexistent/doorlock/: no such"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        ChildProcess daemon(folder.Path("doorlockd"), c.args);
        EXPECT_EQ(daemon.Wait(), c.status);
        EXPECT_TRUE(daemon.Output().starts_with(c.output)) << daemon.Output();
        EXPECT_TRUE(daemon.Errors().starts_with(c.errors)) << daemon.Errors();
    }
    // No case starts the service, so nothing is logged.
    EXPECT_EQ(LogText(), "");  // nothing was started
}

TEST_F(DoorlockdTest, CheckReportsFindingsAndTheStoreAndStartsNothing) {
    // With the default settings --check prints each setting it found and the store as ready, and
    // exits 0.
    ChildProcess clean(folder.Path("doorlockd"), {"--check"});
    EXPECT_EQ(clean.Wait(), 0) << clean.Output();
    EXPECT_NE(clean.Output().find("[SysOption] DoorlockPortNo=" + std::to_string(port)),
              std::string::npos);
    EXPECT_NE(clean.Output().find("Record store: " + folder.Path("Client.db") + ": ready"),
              std::string::npos);

    // A port value that is not a number makes --check exit 1. Its first line names the file,
    // section, key and value, then a message naming 8886.
    folder.WriteFile("Option.ini", "[SysOption]\r\nDoorlockPortNo=88x6\r\n");
    ChildProcess typo(folder.Path("doorlockd"), {"--check"});
    EXPECT_EQ(typo.Wait(), 1);
    EXPECT_TRUE(typo.Output().starts_with(
        folder.Path("Option.ini") + " [SysOption] DoorlockPortNo=88x6: 不是端口号, 按 8886 执行\n"))
        << typo.Output();

    // With empty settings and no Client.db, --check reports the store cannot be opened, exits 1,
    // and must neither create the store nor write a log.
    folder.WriteFile("Option.ini", "");
    std::filesystem::remove(folder.Path("Client.db"));
    ChildProcess noStore(folder.Path("doorlockd"), {"--check", "--dir", folder.Dir()});
    EXPECT_EQ(noStore.Wait(), 1);
    EXPECT_NE(noStore.Output().find("Record store: " + folder.Path("Client.db") +
                                    ": unable to open database file"),
              std::string::npos)
        << noStore.Output();
    EXPECT_EQ(LogText(), "");
    EXPECT_FALSE(folder.Exists("Client.db"));
}

// A store on PostgreSQL: --check names its host and database while it cannot be used, and the
// service journals there, a duplicate carrying the new card's start as kept by the store.
TEST_F(DoorlockdTest, ServesAPostgresqlStoreAndCheckNamesItsHostAndDatabase) {
    PostgresServer server;
    folder.WriteFile("Option.ini", "[SysOption]\r\nDoorlockPortNo=" + std::to_string(port) +
                                       "\r\n[DoorlockOption]\r\nSaveDoorlockRecord=1\r\n"
                                       "UseNativeDoorlockDb=1\r\n[Store]\r\nEngine=postgresql\r\n"
                                       "Connection=" +
                                       server.Connection() + "\r\n");
    const auto check = [&](int status, const std::string& said) {
        ChildProcess checked(folder.Path("doorlockd"), {"--check"});
        EXPECT_EQ(checked.Wait(), status) << checked.Output();
        EXPECT_NE(checked.Output().find(said), std::string::npos) << checked.Output();
    };
    // The host is the Connection text after its first five characters up to the first space; for
    // "host=/tmp/pg port=5432" that is /tmp/pg. The expected port is fixed at 5432.
    const std::string name = "Record store: PostgreSQL host=" +
                             server.Connection().substr(5, server.Connection().find(' ') - 5) +
                             " port=5432 dbname=doorlock: ";
    // Before the tables exist --check fails with status 1, and once CreateRecordStore has run it
    // reports ready with status 0.
    check(1, name + "没有记录库的表");
    server.CreateRecordStore();
    check(0, name + "ready");

    {
        ChildProcess daemon(folder.Path("doorlockd"));
        EXPECT_EQ(daemon.ReadLine(), "门锁接口监听服务器已经启动...");
        // The same room is issued twice, first as an original and then as a copy.
        for (const char* copy : {"0", "1"}) {
            const std::string reply = Exchange(
                port, std::string("<DoorRequest type=\"IssueCard\"><RequestID/><A>R</A><A>00</A>"
                                  "<A>01</A><A>01</A><A>G</A><A>2026-12-16</A><A>14:00:00</A>"
                                  "<A>2026-12-18</A><A>12:00:00</A><A>") +
                          copy + "</A></DoorRequest>" + '\0');
            EXPECT_NE(reply.find("<ResultCode>200</ResultCode>"), std::string::npos) << reply;
        }
        daemon.Signal(SIGTERM);
        EXPECT_EQ(daemon.Wait(), 0) << daemon.Errors();
    }
    // Building 00, floor 01 and room 01 are stored as one room, 000101, kept once for both issues.
    EXPECT_EQ(server.Query("select count(*) from T_Room where RoomNo='000101'"),
              (std::vector<std::vector<std::string>>{{"1"}}));
    // Both journal rows carry the room's LastCheckInTime, the copy included.
    EXPECT_EQ(server.Query("select IsCopy, LastCheckInTime = (select LastCheckInTime from T_Room) "
                           "from T_IssueCardRecord order by RowNo"),
              (std::vector<std::vector<std::string>>{{"0", "1"}, {"1", "1"}}));

    server.Stop();
    // With the server stopped, --check still names the store's host and database and exits 1.
    check(1, name);
}

TEST_F(DoorlockdTest, SetPasswordTakesTwoPipedLinesAndWritesOnlyThePassword) {
    struct Case {
        std::string input;
        int status;
        bool set;
    };
    // Only two equal lines set the password: a difference in case, empty lines or a single line
    // all end in status 1 with no password set.
    const Case cases[] = {
        {"Front Desk\nFront Desk\n", 0, true},
        {"Front Desk\nFront desk\n", 1, false},
        {"\n\n", 1, false},
        {"Front Desk\n", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // Option.ini is rewritten for each case so no password from an earlier case carries over.
        folder.WriteFile("Option.ini", "[SysOption]\r\nDoorlockPortNo=88x6\r\n");
        ChildProcess tool(folder.Path("doorlockd"), {"--set-password"}, c.input);
        EXPECT_EQ(tool.Wait(), c.status) << tool.Errors();
        // The written file is loaded back through TSysOption to test the password the way the
        // service reads it.
        TSysOption settings(folder.Path("Option.ini"));
        settings.Load();
        EXPECT_EQ(settings.PasswordMatches("Front Desk"), c.set);
        // The unusable port stays as the administrator wrote it, for --check to name.
        EXPECT_NE(folder.ReadFile("Option.ini").find("DoorlockPortNo=88x6"), std::string::npos);
    }
}

TEST_F(DoorlockdTest, LogsWhenNoAdministratorPasswordIsInForce) {
    // Without Install.ini the daemon still starts and stops normally, and it logs that no
    // administrator password is set.
    std::filesystem::remove(folder.Path("Install.ini"));
    ChildProcess daemon(folder.Path("doorlockd"));
    EXPECT_EQ(daemon.ReadLine(), "门锁接口监听服务器已经启动...");
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.Wait(), 0);
    EXPECT_NE(LogText().find("未设置管理员密码"), std::string::npos);
}

// 250 idle connections against a limit of 256 open files once stopped every PMS request.
TEST_F(DoorlockdTest, IdleConnectionsCannotLockThePmsOutUnderALowOpenFileLimit) {
    // prlimit starts the daemon with soft and hard open-file limits of 256.
    ChildProcess daemon("/usr/bin/prlimit", {"--nofile=256:256", folder.Path("doorlockd")});
    ASSERT_EQ(daemon.ReadLine(), "门锁接口监听服务器已经启动...");
    std::vector<std::unique_ptr<TestClient>> idle;
    for (int i = 0; i < 250; ++i) {
        idle.push_back(std::make_unique<TestClient>(port));
        // Each idle client sends an unfinished request and keeps its connection open.
        idle.back()->Send("<DoorRequest");
        // Paced: a burst faster than the accept loop overflows the listen backlog of 15, and the
        // kernel's SYN retries would slow this setup down by seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const auto start = std::chrono::steady_clock::now();
    const std::string reply =
        Exchange(port, std::string("<DoorRequest type=\"ReadCard\"/>") + '\0');
    // A ReadCard must still be answered within a second while the 250 idle connections are open.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_TRUE(reply.starts_with("<DoorResponse>")) << reply;
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.Wait(), 0) << daemon.Errors();
    // The log shows the limit of 200 was reached and the oldest idle connection was closed to make
    // room.
    EXPECT_NE(LogText().find("连接数已达上限 200, 关闭最早的空闲连接 (客户端 127.0.0.1:"),
              std::string::npos);
}

}  // namespace
