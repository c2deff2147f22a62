/*
 * Tests the simulated encoder directly: the order in which its calls check faults, port, session
 * and card, its session rules, card numbering, and the locksim command-line tool that edits its
 * state. The last test forks writers, kills them at different moments, and checks that the state
 * file never holds a half-written card and that leftover temporary files are swept away.
 */
#include "EncoderSimFixture.h"

#include "support/ChildProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace {

class EncoderSimTest : public EncoderSimFixture {
protected:
    // Runs locksim on the sandbox folder with the given arguments and returns its exit status. If
    // output is non-null, the tool's output is stored there.
    int Locksim(const std::vector<std::string>& args, std::string* output = nullptr) {
        std::vector<std::string> all{"--dir", sandbox.Dir()};
        all.insert(all.end(), args.begin(), args.end());
        ChildProcess tool(DOORLOCK_BIN_DIR "/locksim", all);
        const int status = tool.Wait();
        if (output) {
            *output = tool.Output();
        }
        return status;
    }
};

// A fault answers first, even for port 99. Then port 9 is rejected, then a call without a session,
// then a missing card. EndSession makes calls fail with no-session again.
TEST_F(EncoderSimTest, ChecksFaultThenPortThenSessionThenCard) {
    State().WriteString("Faults", "EraseKeyCard", "12345678");
    EXPECT_EQ(EraseKeyCard(99, 0), 0x12345678u);
    State().Edit("Faults", {{"EraseKeyCard", std::nullopt}});
    EXPECT_EQ(EraseKeyCard(9, 0), kLockBadPort);
    EXPECT_EQ(EraseKeyCard(1, 0), kLockNoSession);
    ASSERT_EQ(StartSession_v2(1, 9, "", "Sys"), 0u);
    State().WriteString("Encoder", "Card", "none");
    EXPECT_EQ(EraseKeyCard(1, 0), kLockNoCard);
    EXPECT_EQ(EndSession(), 0u);
    EXPECT_EQ(EraseKeyCard(1, 0), kLockNoSession);
}

// Software numbers 0 and 7 and version 7 are refused, while software 6 with version 8 is accepted.
TEST_F(EncoderSimTest, SessionNeedsAKnownSoftwareAndVersion) {
    EXPECT_EQ(StartSession_v2(0, 9, "", "Sys"), kLockBadSoftware);
    EXPECT_EQ(StartSession_v2(7, 9, "", "Sys"), kLockBadSoftware);
    EXPECT_EQ(StartSession_v2(1, 7, "", "Sys"), kLockBadSoftware);
    EXPECT_EQ(StartSession_v2(6, 8, "", "Sys"), 0u);
}

// The returned number is NextCardNo as given, 4294967295. ReadKeyCard reports it in 32 bits as -1,
// and NextCardNo then goes up to 4294967296 without wrapping.
TEST_F(EncoderSimTest, WrittenCardNumbersCountUpFromTheState) {
    ASSERT_EQ(StartSession_v2(1, 9, "", "Sys"), 0u);
    State().WriteString("Encoder", "NextCardNo", "4294967295");
    int64_t cardNo = 0;
    ASSERT_EQ(NewKey(1, "0101", nullptr, "200812011405200812031200", "x", 0, 0, 1, &cardNo), 0u);
    EXPECT_EQ(cardNo, 4294967295);
    char texts[5][128];
    int32_t read = 0, v2 = 0, v3 = 0;
    ASSERT_EQ(ReadKeyCard(1, texts[0], texts[1], texts[2], texts[3], texts[4], &read, &v2, &v3),
              0u);
    EXPECT_EQ(read, -1);
    EXPECT_STREQ(texts[0], "0101");
    EXPECT_EQ(State().ReadValue("Encoder", "NextCardNo"), "4294967296");
}

// remove and place set the card to "none" and "blank". A fault is shown in uppercase hex, and
// clear deletes it. A fault for an unknown call name exits with 64. The journal shows the GBK
// guest as readable UTF-8.
TEST_F(EncoderSimTest, LocksimSteersAndShowsTheEncoder) {
    EXPECT_EQ(Locksim({"remove"}), 0);
    EXPECT_EQ(State().ReadValue("Encoder", "Card"), "none");
    EXPECT_EQ(Locksim({"place"}), 0);
    EXPECT_EQ(State().ReadValue("Encoder", "Card"), "blank");
    EXPECT_EQ(Locksim({"fault", "NewKey", "ffff0009"}), 0);
    std::string shown;
    EXPECT_EQ(Locksim({"show"}, &shown), 0);
    EXPECT_NE(shown.find("card: blank"), std::string::npos);
    EXPECT_NE(shown.find("fault: NewKey answers FFFF0009"), std::string::npos);
    EXPECT_EQ(Locksim({"clear", "NewKey"}), 0);
    EXPECT_EQ(State().ReadValue("Faults", "NewKey"), std::nullopt);
    EXPECT_EQ(Locksim({"fault", "Nothing", "00000001"}), 64);

    ASSERT_EQ(StartSession_v2(1, 9, "", "Sys"), 0u);
    int64_t cardNo = 0;
    ASSERT_EQ(DupKey(1, "0101", nullptr, "t", "\xD5\xC5\xC8\xFD", 0, 0, 1, &cardNo), 0u);
    std::string journal;
    EXPECT_EQ(Locksim({"journal"}, &journal), 0);
    EXPECT_NE(journal.find("DupKey(1, \"0101\", NULL, \"t\", \"张三\", 0, 0, 1) = 00000000"),
              std::string::npos)
        << journal;
}

// delay stores the milliseconds in the state, and a value that is not a number exits with 64.
// StartSession is not a card operation and is not held, while the erase takes at least the 120 ms.
TEST_F(EncoderSimTest, DelaySetByLocksimHoldsEveryCardOperation) {
    EXPECT_EQ(Locksim({"delay", "120"}), 0);
    EXPECT_EQ(State().ReadValue("Encoder", "DelayMs"), "120");
    EXPECT_EQ(Locksim({"delay", "soon"}), 64);
    ASSERT_EQ(StartSession_v2(1, 9, "", "Sys"), 0u);  // no card operation: not held
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(EraseKeyCard(1, 0), kLockBlankCard);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(120));
    EXPECT_EQ(Locksim({"delay", "0"}), 0);
    std::string shown;
    EXPECT_EQ(Locksim({"show"}, &shown), 0);
    EXPECT_NE(shown.find("delay per card operation: 0 ms"), std::string::npos);
}

}  // namespace

namespace {

// A process that writes and erases cards as fast as it can until it is killed.
pid_t StartCardWriter() {
    // Only the parent returns. The child loops until it is killed and never exits on its own.
    const pid_t child = fork();
    if (child == 0) {
        StartSession_v2(1, 9, "", "Sys");
        for (int64_t cardNo = 0;;) {
            EraseKeyCard(1, 0);
            NewKey(1, "0101", "G1", "200812011405200812031200", "Guest", 0, 0, 1, &cardNo);
        }
    }
    return child;
}

// Over 15 rounds, each writer is killed after 20 to 118 ms (20 + 7*round) to hit different
// moments. After every kill, either all the card keys are present and the card reads "written", or
// none are. A missing Card value reads as "blank".
TEST_F(EncoderSimTest, KillNeverLeavesAHalfWrittenCardOrTemporaryFiles) {
    for (int round = 0; round < 15; ++round) {
        const pid_t writer = StartCardWriter();
        ASSERT_GT(writer, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + 7 * round));
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
        const ProfileSnapshot state = State().Snapshot();
        const std::string card = state.ReadString("Encoder", "Card", "blank");
        for (const char* key : {"CardNo", "Room", "CommonGate", "Times", "Guest", "Copy"}) {
            EXPECT_EQ(state.ReadValue("Card", key).has_value(), card == "written")
                << card << " " << key;
        }
    }
    // What a killed rewrite left is gone at the next call once it is older than any rewrite takes.
    const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1);
    for (const auto& entry : std::filesystem::directory_iterator(sandbox.Dir())) {
        std::filesystem::last_write_time(entry.path(), longAgo);
    }
    sandbox.WriteFile("EncoderSim.ini.Ab12Cd", "left by a kill");
    std::filesystem::last_write_time(sandbox.Path("EncoderSim.ini.Ab12Cd"), longAgo);
    EndSession();
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(sandbox.Dir())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"EncoderSim.ini", "EncoderSim.lock", "EncoderSim.log"}));
}

}  // namespace
