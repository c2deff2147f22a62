/*
 * Tests TAdelV91Doorlock against the simulated encoder. The fixture points the simulator at a
 * fresh folder, and each test opens a session, issues, copies, reads or erases cards, then checks
 * the simulator's journal, its card state and the driver's log. Each journal line names an encoder
 * call, its arguments and its result code in hex. Faults written into the simulator state make a
 * named call return the given code. The driver is built with a retry interval that decides whether
 * a later card call reopens a session that failed to open.
 */
#include "lock/AdelV91Doorlock.h"

#include "EncoderSimFixture.h"
#include "support/LogLines.h"

namespace {

class AdelV91DoorlockTest : public EncoderSimFixture {
protected:
    // Option.ini is absent, so loading gives the defaults (port COM1 and the default software,
    // version and server).
    AdelV91DoorlockTest() { option.Load(); }

    // Entries of the driver's log file, read back from the sandbox.
    std::vector<std::string> LogLines() const {
        return LogEntries(ReadLogText(sandbox.Path("test.LOG")));
    }

    // Issues one card for room "0101" with fixed times. copy makes the driver write a duplicate
    // instead of a new card, and cardNo receives the number the encoder returns.
    bool Issue(bool copy, int64_t& cardNo, const std::string& guest = "Guest") {
        const TDateTime start = EncodeDateTime({2008, 12, 1, 14, 5, 30});
        const TDateTime end = EncodeDateTime({2008, 12, 3, 12, 0, 0});
        return driver.IssueCard("R1", "00", "01", "0101", guest, start, start, end, end, copy,
                                cardNo);
    }

    // Members are built in this order, so the option and clock exist before the log and driver
    // that are given them.
    TOption option{sandbox.Path("Option.ini")};
    TFixedClock clock{EncodeDateTime({2008, 12, 1, 9, 0, 0})};
    TLogFile log{sandbox.Path("test.LOG"), clock};
    TAdelV91Doorlock driver{option, log};
};

// The first Open uses the defaults. After the option changes, the software and version names
// become the numbers 6 and 8 and an empty Server becomes an empty field. Each Open logs the port.
TEST_F(AdelV91DoorlockTest, OpenPassesSoftwareVersionServerAndSys) {
    EXPECT_TRUE(driver.Open());
    option.Server = "";
    option.SoftwareName = "FHS-MB";
    option.VersionName = "V84";
    EXPECT_TRUE(driver.Open());
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"StartSession_v2\t1\t9\t286c6f63616c29\t537973\t00000000",
                                        "StartSession_v2\t6\t8\t\t537973\t00000000"}));
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"初始化成功: COM1", "初始化成功: COM1"}));
}

// A failed Open logs the port with the code in eight uppercase hex digits.
TEST_F(AdelV91DoorlockTest, OpenFailureLogsPortAndCode) {
    State().WriteString("Faults", "StartSession_v2", "FFFF0001");
    option.PortName = "COM2";
    EXPECT_FALSE(driver.Open());
    EXPECT_EQ(LogLines(), std::vector<std::string>{"初始化失败: COM2 FFFF0001"});
}

// The last constructor argument is the interval before a card call may retry a failed Open.
// "patient" (one hour) doesn't retry and gets the encoder's no-session code. "eager" (zero)
// reopens first, logs that it is doing so, then meets the blank card. Its second call finds the
// session open and doesn't retry.
TEST_F(AdelV91DoorlockTest, SessionThatFailedToOpenIsOpenedAgainByALaterCardOperation) {
    State().WriteString("Faults", "StartSession_v2", "FFFF0009");
    TAdelV91Doorlock patient(option, log, {}, std::chrono::hours(1));
    TAdelV91Doorlock eager(option, log, {}, std::chrono::steady_clock::duration::zero());
    EXPECT_FALSE(patient.Open());
    EXPECT_FALSE(eager.Open());
    State().Edit("Faults", {{"StartSession_v2", std::nullopt}});
    EXPECT_FALSE(patient.EraseCard());  // within the interval: no new attempt
    EXPECT_FALSE(eager.EraseCard());    // opens the session, then finds a blank card
    EXPECT_FALSE(eager.EraseCard());    // the session is open: nothing more to open
    EXPECT_EQ(Journal(), (std::vector<std::string>{
                             "StartSession_v2\t1\t9\t286c6f63616c29\t537973\tFFFF0009",
                             "StartSession_v2\t1\t9\t286c6f63616c29\t537973\tFFFF0009",
                             "EraseKeyCard\t1\t0\tFFFF0001",
                             "StartSession_v2\t1\t9\t286c6f63616c29\t537973\t00000000",
                             "EraseKeyCard\t1\t0\tFFFF0003", "EraseKeyCard\t1\t0\tFFFF0003"}));
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "初始化失败: COM1 FFFF0009", "初始化失败: COM1 FFFF0009",
                              "销卡失败FFFF0001", "编码器会话未打开, 重新初始化",
                              "初始化成功: COM1", "销卡失败FFFF0003", "销卡失败FFFF0003"}));
}

// After Close, a card call doesn't reopen the session even with a zero interval, so the journal
// holds only the one failed StartSession.
TEST_F(AdelV91DoorlockTest, SessionTheOperatorClosedStaysClosed) {
    TAdelV91Doorlock eager(option, log, {}, std::chrono::steady_clock::duration::zero());
    State().WriteString("Faults", "StartSession_v2", "FFFF0009");
    EXPECT_FALSE(eager.Open());
    State().Edit("Faults", {{"StartSession_v2", std::nullopt}});
    eager.Close();
    EXPECT_FALSE(eager.EraseCard());
    const std::vector<std::string> journal = Journal();
    EXPECT_EQ(journal.back(), "EraseKeyCard\t1\t0\tFFFF0001");
    EXPECT_EQ(
        std::count_if(journal.begin(), journal.end(),
                      [](const std::string& line) { return line.starts_with("StartSession_v2"); }),
        1);
}

// What the window's status bar shows: open only between a successful Open and Close.
TEST_F(AdelV91DoorlockTest, SessionOpenFollowsOpenFailureReopenAndClose) {
    TAdelV91Doorlock eager(option, log, {}, std::chrono::steady_clock::duration::zero());
    EXPECT_FALSE(eager.SessionOpen());
    State().WriteString("Faults", "StartSession_v2", "FFFF0009");
    EXPECT_FALSE(eager.Open());
    EXPECT_FALSE(eager.SessionOpen());
    State().Edit("Faults", {{"StartSession_v2", std::nullopt}});
    eager.EraseCard();  // opens the session again
    EXPECT_TRUE(eager.SessionOpen());
    eager.Close();
    EXPECT_FALSE(eager.SessionOpen());
    EXPECT_TRUE(eager.Open());
    EXPECT_TRUE(eager.SessionOpen());
    // The base doorlock never reports an open session.
    EXPECT_FALSE(TBaseDoorlock().SessionOpen());
}

// "USB" maps to port 0 and "COMn" to n. A name that matches neither, such as a lowercase "com1",
// becomes -1, which the encoder rejects with a different code than the blank-card one.
TEST_F(AdelV91DoorlockTest, PortNameBecomesThePortIndex) {
    ASSERT_TRUE(driver.Open());
    const std::pair<const char*, const char*> cases[] = {
        {"USB", "EraseKeyCard\t0\t0\tFFFF0003"},
        {"COM1", "EraseKeyCard\t1\t0\tFFFF0003"},
        {"COM8", "EraseKeyCard\t8\t0\tFFFF0003"},
        {"com1", "EraseKeyCard\t-1\t0\tFFFF0005"},
    };
    for (const auto& [port, line] : cases) {
        option.PortName = port;
        EXPECT_FALSE(driver.EraseCard());
        EXPECT_EQ(Journal().back(), line) << port;
    }
}

TEST_F(AdelV91DoorlockTest, NewCardAfterBlankEraseCarriesTimesGateAndGbkGuest) {
    ASSERT_TRUE(driver.Open());
    int64_t cardNo = 0;
    EXPECT_TRUE(Issue(false, cardNo, "张三"));
    EXPECT_EQ(cardNo, 1001);
    const auto journal = Journal();
    // Three calls: StartSession, the erase before writing, and NewKey. The erase finding a blank
    // card (FFFF0003) does not stop the issue.
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[1], "EraseKeyCard\t1\t0\tFFFF0003");
    // Room "0101", no common gate, "200812011405200812031200", guest in GBK (D5C5 C8FD).
    EXPECT_EQ(
        journal[2],
        "NewKey\t1\t30313031\tNULL\t323030383132303131343035323030383132303331323030\td5c5c8fd"
        "\t0\t0\t1\t00000000");
    EXPECT_EQ(LogLines().back(), "发卡成功,卡号为:1001");
    EXPECT_EQ(State().ReadValue("Card", "Guest"), "张三");
}

// A copy calls DupKey instead of NewKey, once. Cutting each line at the tab after the port keeps
// "NewKey\t1": the name takes 6 characters, so the search from 7 finds the tab at 8.
TEST_F(AdelV91DoorlockTest, CopyCallsDupKeyOnlyAndOnce) {
    ASSERT_TRUE(driver.Open());
    option.CommonGate = "05";
    int64_t first = 0, second = 0;
    ASSERT_TRUE(Issue(false, first));
    ASSERT_TRUE(Issue(true, second));
    EXPECT_EQ(second, 1002);
    std::vector<std::string> writes;
    for (const auto& line : Journal()) {
        if (line.starts_with("NewKey") || line.starts_with("DupKey")) {
            writes.push_back(line.substr(0, line.find('\t', 7)));
        }
    }
    EXPECT_EQ(writes, (std::vector<std::string>{"NewKey\t1", "DupKey\t1"}));
    // The second issue found the first card written, so its erase succeeded with 00000000.
    EXPECT_EQ(Journal()[3], "EraseKeyCard\t1\t0\t00000000");  // the written card was erased first
    EXPECT_NE(Journal().back().find("\t3035\t"), std::string::npos);  // common gate "05"
}

// An erase refused with any code other than the blank-card one stops the issue before writing, and
// cardNo is left as it was.
TEST_F(AdelV91DoorlockTest, RefusedEraseStopsTheIssue) {
    ASSERT_TRUE(driver.Open());
    State().WriteString("Faults", "EraseKeyCard", "00000001");
    int64_t cardNo = 0;
    EXPECT_FALSE(Issue(false, cardNo));
    EXPECT_EQ(cardNo, 0);
    EXPECT_EQ(Journal().back(), "EraseKeyCard\t1\t0\t00000001");
    EXPECT_EQ(LogLines().back(), "销卡失败00000001");
}

// Without Open, the erase fails with the no-session code and nothing is written. Once open, a
// NewKey fault is logged with its code.
TEST_F(AdelV91DoorlockTest, WriteFailureIsLoggedWithItsCode) {
    int64_t cardNo = 0;  // no session opened
    EXPECT_FALSE(Issue(false, cardNo));
    EXPECT_EQ(LogLines(), std::vector<std::string>{"销卡失败FFFF0001"});
    ASSERT_TRUE(driver.Open());
    State().WriteString("Faults", "NewKey", "0000002A");
    EXPECT_FALSE(Issue(false, cardNo));
    EXPECT_EQ(LogLines().back(), "发卡失败0000002A");
}

// Erasing a blank card is reported as a failure. Erasing a written card succeeds and clears its
// number from the simulator.
TEST_F(AdelV91DoorlockTest, EraseOfABlankCardIsAFailure) {
    ASSERT_TRUE(driver.Open());
    EXPECT_FALSE(driver.EraseCard());
    EXPECT_EQ(LogLines().back(), "销卡失败FFFF0003");
    int64_t cardNo = 0;
    ASSERT_TRUE(Issue(false, cardNo));
    EXPECT_TRUE(driver.EraseCard());
    EXPECT_EQ(LogLines().back(), "销卡成功");
    EXPECT_EQ(State().ReadValue("Card", "CardNo"), std::nullopt);
}

// The encoder gives a 32-bit number that the driver widens with its sign, so 4294967295 reads as
// -1. On failure cardNo keeps its earlier value.
TEST_F(AdelV91DoorlockTest, ReadWidensTheCardNumberWithItsSign) {
    ASSERT_TRUE(driver.Open());
    int64_t cardNo = 77;
    EXPECT_FALSE(driver.ReadCard(cardNo));
    EXPECT_EQ(cardNo, 77);  // untouched on failure
    EXPECT_EQ(LogLines().back(), "读卡失败FFFF0003");

    State().Edit("Encoder", {{"Card", std::string("written")}});
    State().Edit("Card", {{"CardNo", std::string("4294967295")}});
    EXPECT_TRUE(driver.ReadCard(cardNo));
    EXPECT_EQ(cardNo, -1);
    EXPECT_EQ(LogLines().back(), "读卡成功,卡号为:-1");
    EXPECT_EQ(Journal().back(), "ReadKeyCard\t1\t00000000");
}

// Close reports true whether or not a session was open and whatever EndSession returns.
TEST_F(AdelV91DoorlockTest, CloseIsTrueEvenWithoutASession) {
    EXPECT_TRUE(driver.Close());
    State().WriteString("Faults", "EndSession", "00000009");
    EXPECT_TRUE(driver.Close());
    EXPECT_EQ(Journal().back(), "EndSession\t00000009");
}

}  // namespace
