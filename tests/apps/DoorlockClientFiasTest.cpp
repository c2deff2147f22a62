/*
 * Runs doorlockd and doorlock-client as child processes and checks the client's fias command end
 * to end. This covers the answers to issue, read and checkout, the link records under --verbose,
 * alive checks during a slow card, GBK text, listening for the server, and exit statuses 0, 1, 2
 * and 64. Each test writes its own Option.ini and starts the daemon with the [Fias] keys it needs;
 * TearDown stops it with SIGTERM and expects a clean exit. Fias adds the command word and --port,
 * and Finish keeps the client's output and errors for the checks.
 */
#include "support/ChildProcess.h"
#include "support/ProgramFolder.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sstream>

namespace {

// doorlock-client fias against a real doorlockd with its FIAS key link on, in a fresh program
// directory with the simulated encoder.
class DoorlockClientFiasTest : public testing::Test {
protected:
    void TearDown() override {
        if (daemon) {
            daemon->Signal(SIGTERM);
            EXPECT_EQ(daemon->Wait(), 0) << daemon->Errors();
        }
    }

    // Starts doorlockd with these [Fias] keys (CR LF lines) and waits until it serves.
    void StartDaemon(const std::string& fias) {
        // The daemon's own listening port comes from FreePort, separate from fiasPort, and the
        // [Fias] keys are appended as given.
        folder.WriteFile("Option.ini",
                         "[SysOption]\r\nDoorlockPortNo=" + std::to_string(FreePort()) +
                             "\r\n[DoorlockOption]\r\nSaveDoorlockRecord=1\r\n"
                             "[Fias]\r\n" +
                             fias);
        daemon = std::make_unique<ChildProcess>(folder.Path("doorlockd"));
        // ReadLine waits for the daemon's first line, the start line, so the server is listening
        // before the test goes on.
        ASSERT_EQ(daemon->ReadLine(), "门锁接口监听服务器已经启动...");
    }
    // The server listens for the PMS (Mode 2) on fiasPort.
    void StartServerMode(const std::string& more = "") {
        StartDaemon("Mode=2\r\nPort=" + std::to_string(fiasPort) + "\r\n" + more);
    }

    // Runs `doorlock-client fias` with the arguments and --port fiasPort; the exit status.
    int Fias(std::vector<std::string> args) {
        args.insert(args.begin(), "fias");
        // fias must be the first argument, and --port fiasPort is appended after the test's own
        // options.
        args.insert(args.end(), {"--port", std::to_string(fiasPort)});
        return Finish(std::make_unique<ChildProcess>(DOORLOCK_BIN_DIR "/doorlock-client", args));
    }
    int Finish(std::unique_ptr<ChildProcess> client) {
        const int status = client->Wait(std::chrono::seconds(40));
        output = client->Output();
        errors = client->Errors();
        return status;
    }

    unsigned short fiasPort = FreePort();
    ProgramFolder folder{"doorlockd", "liblockdll.so", "Install.ini", "Client.db"};
    std::unique_ptr<ChildProcess> daemon;
    std::string output;
    std::string errors;
};

// True when text contains every part; an empty list is always held.
bool Holds(const std::string& text, const std::vector<std::string>& parts) {
    for (const std::string& part : parts) {
        if (text.find(part) == std::string::npos) {
            return false;
        }
    }
    return true;
}

// The --verbose lines of standard error, each as its direction and record type: "> LS < LD ".
std::string Traced(const std::string& errors) {
    // Payloads are cut off, so the comparison holds whatever fields each record carried.
    std::istringstream lines(errors);
    std::string traced;
    for (std::string line; std::getline(lines, line);) {
        traced += line.substr(0, 4) + " ";
    }
    return traced;
}

TEST_F(DoorlockClientFiasTest, IssueReadCopyAndCheckOutAgainstTheServerInMode2) {
    StartServerMode();
    struct Case {
        std::vector<std::string> args;
        std::string answer;              // the start of standard output
        std::vector<std::string> holds;  // and what else it holds
    };
    // The cases run in order against one daemon: the issue makes a card that read then shows, with
    // its room, register id and the time 9:05 padded to 09:05; the copy and the check-out follow
    // on the same room.
    const Case cases[] = {
        {{"issue", "--room", "0101", "--guest", "Zhang", "--register-id", "4711", "--workstation",
          "FO1", "--time", "9:05"},
         "KA|WSFO1|ASOK|CTKey made|G#4711|",
         {"$21001|"}},
        {{"read", "--workstation", "FO1"},
         "KZ|WSFO1|ASOK|CTRead OK|",
         {"$21001|", "RN0101|", "G#4711|", "GNZhang|", "DT09:05|"}},
        {{"issue", "--room", "0101", "--copy"}, "KA|ASOK|CTDuplicate key made|", {"$2"}},
        {{"checkout", "--room", "0101", "--register-id", "4711"},
         "KA|ASOK|CTCheck-out noted, no card erased|G#4711|",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        EXPECT_EQ(Fias(c.args), 0) << errors;
        // Each answer is one FIAS record: it starts with the expected fields, holds the others
        // anywhere, and ends with a separator and a newline, with nothing on standard error.
        EXPECT_TRUE(output.starts_with(c.answer)) << output;
        EXPECT_TRUE(Holds(output, c.holds)) << output;
        EXPECT_TRUE(output.ends_with("|\n")) << output;
        EXPECT_EQ(errors, "");
    }
}

// The link as a PMS runs it, seen through --verbose, and a refusal's exit status.
TEST_F(DoorlockClientFiasTest, ARefusedKeyEndsWithStatusOneAfterAWholeLink) {
    // The daemon serves encoder 1 only, so a request for encoder 2 is refused with ASUR and the
    // client exits 1.
    StartServerMode("EncoderId=1\r\n");
    EXPECT_EQ(Fias({"issue", "--room", "0101", "--encoder", "2", "--verbose"}), 1);
    EXPECT_TRUE(output.starts_with("KA|KC2|ASUR|CTNot this encoder: KC 2|")) << output;

    // Even the refusal runs the whole link: start, the LD and LR records, the LA exchange, the
    // request and its answer, then LE both ways.
    EXPECT_EQ(Traced(errors), "> LS < LD < LR < LR < LR < LR < LA > LA > KR < KA > LE < LE ")
        << errors;
}

// The server drops a PMS that is silent for two alive periods; a card that takes longer than
// that must not cost the answer.
TEST_F(DoorlockClientFiasTest, AliveChecksWhileTheEncoderWorksAreAnswered) {
    // A 1.6-second card against a 1-second alive period: the server's alive check LS comes between
    // the request and the answer, and the client's LA to it must keep the link.
    folder.WriteFile("EncoderSim.ini", "[Encoder]\r\nDelayMs=1600\r\n");
    StartServerMode("AliveSeconds=1\r\n");
    EXPECT_EQ(Fias({"issue", "--room", "0101", "--verbose"}), 0) << errors;
    EXPECT_TRUE(output.starts_with("KA|ASOK|CTKey made|")) << output;
    const std::string traced = Traced(errors);
    EXPECT_NE(traced.find("> KR < LS > LA "), std::string::npos) << errors;
    EXPECT_TRUE(traced.ends_with("< KA > LE < LE ")) << errors;
}

TEST_F(DoorlockClientFiasTest, GbkLinkCarriesANameWhoseBytesHoldTheSeparator) {
    StartServerMode("Encoding=GBK\r\n");
    // The issue sends the name in GBK; a read with the lower-case gbk must give back the room and
    // the same name.
    EXPECT_EQ(Fias({"issue", "--room", "0202", "--guest", "王億", "--encoding", "GBK"}), 0)
        << errors;
    EXPECT_EQ(Fias({"read", "--encoding", "gbk"}), 0) << errors;
    EXPECT_TRUE(Holds(output, {"RN0202|", "GN王億|"})) << output;
}

// The client listens first, as the PMS interface does; the server connects to it.
TEST_F(DoorlockClientFiasTest, ListenServesTheServerInMode1) {
    // The client starts listening before the daemon, which in Mode 1 connects to it at Host and
    // Port.
    auto client = std::make_unique<ChildProcess>(
        DOORLOCK_BIN_DIR "/doorlock-client",
        std::vector<std::string>{"fias", "issue", "--room", "0303", "--listen", "--port",
                                 std::to_string(fiasPort)});
    // RetrySeconds: should the server come before the client listens, it is soon back.
    StartDaemon("Mode=1\r\nHost=127.0.0.1\r\nPort=" + std::to_string(fiasPort) +
                "\r\nRetrySeconds=1\r\n");
    EXPECT_EQ(Finish(std::move(client)), 0) << errors;
    EXPECT_TRUE(output.starts_with("KA|ASOK|CTKey made|")) << output;
}

TEST_F(DoorlockClientFiasTest, NoServerIsStatusTwoWithAReason) {
    struct Case {
        std::vector<std::string> args;
        std::string errors;
    };
    const std::string port = std::to_string(fiasPort);
    const Case cases[] = {
        {{"read"},
         "doorlock-client: cannot connect to 127.0.0.1:" + port + ": Connection refused\n"},
        {{"read", "--listen", "--timeout", "1"},
         "doorlock-client: timed out after 1 second waiting for the server to connect to port " +
             port + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        // With no daemon running, both the connect and the listen variants fail with status 2, one
        // line naming the cause and no output.
        EXPECT_EQ(Fias(c.args), 2);
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(output, "");
    }
}

TEST_F(DoorlockClientFiasTest, BadUsageIsStatus64AndNamesTheFault) {
    struct Case {
        std::vector<std::string> args;
        std::string problem;
    };
    const Case cases[] = {
        {{"fias"}, "fias needs a command: issue, read or checkout"},
        {{"fias", "erase"}, "unknown fias command: erase"},
        {{"fias", "issue", "--guest", "Zhang"}, "fias issue needs --room"},
        {{"fias", "checkout"}, "fias checkout needs --room"},
        {{"fias", "read", "--room", "0101"}, "fias read takes no --room"},
        {{"fias", "checkout", "--room", "0101", "--copy"}, "fias checkout takes no --copy"},
        {{"fias", "issue", "--room", "1", "--departure", "2026-12-18"},
         "--departure takes a date YYMMDD, not 2026-12-18"},
        {{"fias", "issue", "--room", "1", "--time", "24:00"},
         "--time takes a time HH:MM, not 24:00"},
        {{"fias", "read", "--port", "65536"},
         "--port takes a port number from 1 to 65535, not 65536"},
        {{"fias", "read", "--timeout", "-1"}, "--timeout takes a whole number of seconds, not -1"},
        {{"fias", "read", "--encoding", "Big5"}, "--encoding takes UTF-8 or GBK, not Big5"},
        {{"fias", "read", "--checkin", "x"}, "unknown option: --checkin"},
        {{"fias", "read", "issue"}, "unexpected argument: issue"},
        {{"fias", "read", "--encoder"}, "--encoder needs a value"},
        {{"--port", "5010", "fias", "read"}, "fias comes first: doorlock-client fias COMMAND"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        // These calls bypass Fias, so each case spells out fias itself and gets no --port; the
        // last case shows that an option placed before fias is refused.
        ChildProcess client(DOORLOCK_BIN_DIR "/doorlock-client", c.args);
        // Usage faults give status 64 and a message, then a blank line and the usage text, all on
        // standard error.
        EXPECT_EQ(client.Wait(), 64);
        EXPECT_TRUE(client.Errors().starts_with("doorlock-client: " + c.problem))
            << client.Errors();
        EXPECT_NE(client.Errors().find("\n\nUsage: doorlock-client"), std::string::npos);
        EXPECT_EQ(client.Output(), "");
    }
}

TEST_F(DoorlockClientFiasTest, HelpDescribesEveryFiasOptionWithinOneHundredColumns) {
    ChildProcess help(DOORLOCK_BIN_DIR "/doorlock-client", {"fias", "--help"});
    EXPECT_EQ(help.Wait(), 0);
    const std::string& text = help.Output();
    EXPECT_TRUE(
        Holds(text, {"doorlock-client fias COMMAND [options]", "  issue ", "  read ", "  checkout ",
                     "--room RN", "--guest", "--register-id", "--arrival YYMMDD",
                     "--departure YYMMDD", "--time HH:MM", "--copy", "--encoder", "--workstation",
                     "--encoding", "--listen", "--verbose", "FIAS exit status"}))
        << text;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Every help line, not only the option lines, must fit in 100 columns.
        EXPECT_LE(line.size(), 100u) << line;
    }
}

}  // namespace
