/*
 * Runs the doorlock-client program as a child process against an in-process request server whose
 * scripted handler records each request and answers with one fixed DoorResponse, so each test can
 * check both what the client sent and how its exit status and output follow the reply. Run
 * prepends the server's port to the arguments and stores the child's standard output and standard
 * error in the fixture. LastSeen reads the recorded requests under the same mutex the handler
 * locks.
 */
#include "host/net/RequestServer.h"
#include "host/queue/EncoderQueue.h"
#include "support/ChildProcess.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

// Answers like a door-lock server: 200 for ReadCard, 500 for anything else, nothing for "mute".
class ScriptedHandler final : public TMessageHandler {
public:
    explicit ScriptedHandler(std::vector<std::string>& seen, std::mutex& mutex)
        : seen_(seen), mutex_(mutex) {}
    // The request is recorded before the reply is chosen, so a "mute" request that gets no reply
    // still shows up in LastSeen. Only text containing ReadCard gets ResultCode 200; anything else
    // gets 500 with the same message and card number.
    void HandleMessage(TConnection& connection, const std::string& request) override {
        {
            std::lock_guard lock(mutex_);
            seen_.push_back(request);
        }
        // Returning without SendReplyText is the no-reply case that NoReplyIsStatusTwoWithAReason
        // expects to end in exit status 2.
        if (request.find("mute") != std::string::npos) {
            return;
        }
        const bool read = request.find("ReadCard") != std::string::npos;
        SendReplyText(connection, std::string("<DoorResponse><RequestID></RequestID><ResultCode>") +
                                      (read ? "200" : "500") +
                                      "</ResultCode><ResultMessage>读卡成功</ResultMessage>"
                                      "<CardNo>7</CardNo></DoorResponse>");
    }

private:
    // These refer to the fixture's seen and seenMutex, which are declared before server and so are
    // destroyed after it and after every handler it made.
    std::vector<std::string>& seen_;
    std::mutex& mutex_;
};

class DoorlockClientTest : public testing::Test {
protected:
    // The server is activated with port 0 before each test, and Run passes whatever server.Port()
    // then reports.
    void SetUp() override { server.Activate(0); }

    // The arguments are taken by value, so prepending --port leaves the caller's list alone;
    // Run({"read"}) runs "doorlock-client --port N read", and input becomes the child's standard
    // input.
    int Run(std::vector<std::string> args, const std::string& input = {}) {
        args.insert(args.begin(), {"--port", std::to_string(server.Port())});
        ChildProcess client(DOORLOCK_BIN_DIR "/doorlock-client", args, input);
        const int status = client.Wait();
        output = client.Output();
        errors = client.Errors();
        return status;
    }

    // The last request the server handled; its handler runs on the queue's thread.
    std::string LastSeen() {
        std::lock_guard lock(seenMutex);
        return seen.empty() ? std::string() : seen.back();
    }

    std::vector<std::string> seen;
    std::mutex seenMutex;
    // queue is declared before server because server is built with a reference to it, and members
    // are initialised in declaration order.
    TEncoderQueue queue;
    TRequestServer server{[this] { return std::make_unique<ScriptedHandler>(seen, seenMutex); },
                          queue};
    std::string output;
    std::string errors;
};

TEST_F(DoorlockClientTest, ExitStatusFollowsTheResultCode) {
    EXPECT_EQ(Run({"read"}), 0);
    EXPECT_EQ(
        output,
        "<DoorResponse><RequestID></RequestID><ResultCode>200</ResultCode><ResultMessage>读卡成功"
        "</ResultMessage><CardNo>7</CardNo></DoorResponse>\n");
    // 500 gives exit status 1, and erase sends EraseCard as an empty element with no children.
    EXPECT_EQ(Run({"erase"}), 1);
    EXPECT_EQ(LastSeen(), "<DoorRequest type=\"EraseCard\"/>");
}

TEST_F(DoorlockClientTest, IssueBuildsElevenChildrenInOrder) {
    // The status is 1 because the handler answers 500 to IssueCard. The request shows the guest's
    // angle brackets escaped, each date-time split into date and time children, and --copy sent as
    // IsCopy 1.
    EXPECT_EQ(Run({"issue", "--building", "01", "--floor", "02", "--room", "03", "--guest",
                   "张<三>", "--register-id", "R9", "--checkin", "2008-12-01 14:00:00",
                   "--checkout", "2008-12-03 12:00:00", "--copy"}),
              1);
    EXPECT_EQ(LastSeen(),
              "<DoorRequest type=\"IssueCard\"><RequestID></RequestID><RegisterId>R9</RegisterId>"
              "<BuildingCode>01</BuildingCode><FloorCode>02</FloorCode><RoomNo>03</RoomNo>"
              "<GuestName>张&lt;三&gt;</GuestName><CheckInDate>2008-12-01</CheckInDate>"
              "<CheckInTime>14:00:00</CheckInTime><CheckOutDate>2008-12-03</CheckOutDate>"
              "<CheckOutTime>12:00:00</CheckOutTime><IsCopy>1</IsCopy></DoorRequest>");
}

TEST_F(DoorlockClientTest, SendsRawTextFromStandardInput) {
    // The text goes out exactly as read, CR LF included, and its ReadCard makes the handler answer
    // 200.
    EXPECT_EQ(Run({"send", "-"}, "<Any type=\"ReadCard\">\r\n</Any>"), 0);
    EXPECT_EQ(LastSeen(), "<Any type=\"ReadCard\">\r\n</Any>");
}

TEST_F(DoorlockClientTest, NoReplyIsStatusTwoWithAReason) {
    EXPECT_EQ(Run({"send", "-"}, "mute"), 2);
    EXPECT_EQ(errors, "doorlock-client: the server closed the connection without a reply\n");

    // Nothing listens on this port, so a refused connection must also end in status 2.
    const unsigned short closed = FreePort();
    ChildProcess refused(DOORLOCK_BIN_DIR "/doorlock-client",
                         {"--port", std::to_string(closed), "read"});
    EXPECT_EQ(refused.Wait(), 2);
    EXPECT_NE(refused.Errors().find("cannot connect"), std::string::npos) << refused.Errors();
}

TEST_F(DoorlockClientTest, BadUsageShowsHelp) {
    // Usage errors end in status 64 and name the missing option, while --help prints the usage on
    // standard output with status 0.
    EXPECT_EQ(Run({"issue"}), 64);
    EXPECT_NE(errors.find("issue needs --room"), std::string::npos);
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(output.find("Usage: doorlock-client"), std::string::npos);
}

}  // namespace
