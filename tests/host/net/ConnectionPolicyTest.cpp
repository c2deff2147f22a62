#include "host/net/ConnectionPolicy.h"

#include "RecordingHandler.h"
#include "host/net/RequestServer.h"
#include "host/queue/EncoderQueue.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A server with connection limits, logging what it closes.
class ConnectionPolicyTest : public testing::Test {
protected:
    void Start(TConnectionPolicy policy) {
        server = std::make_unique<TRequestServer>(
            [this] { return std::make_unique<RecordingHandler>(recorder); }, queue,
            [this](const std::string& line) {
                std::lock_guard lock(logMutex);
                logLines.push_back(line);
            },
            std::move(policy));
        server->Activate(0);
    }
    std::vector<std::string> LogLines() {
        std::lock_guard lock(logMutex);
        return logLines;
    }
    // Lines are logged once the connection is closed, so a client may hear of it first.
    size_t LinesStartingWithSoon(const std::string& start, size_t expected) {
        for (int poll = 0; poll < 200 && LinesStartingWith(start) < expected; ++poll) {
            std::this_thread::sleep_for(10ms);
        }
        return LinesStartingWith(start);
    }
    size_t LinesStartingWith(const std::string& start) {
        const auto lines = LogLines();
        return static_cast<size_t>(
            std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& line) { return line.starts_with(start); }));
    }

    Recorder recorder;
    std::mutex logMutex;
    std::vector<std::string> logLines;
    TEncoderQueue queue;
    std::unique_ptr<TRequestServer> server;
};

TEST_F(ConnectionPolicyTest,
       ConnectionWithoutAWholeRequestInTimeIsClosedWithoutReplyAndLoggedOnce) {
    TConnectionPolicy policy;
    policy.idleTimeout = 1s;
    Start(policy);
    TestClient silent(server->Port());
    TestClient partial(server->Port());
    partial.Send("<DoorRequest");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(silent.ReadToEnd(), "");
    EXPECT_EQ(partial.ReadToEnd(), "");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 900ms);
    EXPECT_LT(waited, 5s);
    EXPECT_EQ(LinesStartingWithSoon("连接在 1 秒内未送来完整请求, 已关闭 (客户端 127.0.0.1:", 2),
              2u);
    EXPECT_TRUE(recorder.Requests().empty());
    // A request that arrives whole in time is served, however long its job then waits.
    EXPECT_EQ(Exchange(server->Port(), Frame("in time")), Frame("got:in time"));
}

// Idle connections fill every place; a PMS request is still served at once, and the oldest
// idle connections made room for it.
TEST_F(ConnectionPolicyTest, PastTheLimitTheOldestIdleConnectionMakesRoom) {
    TConnectionPolicy policy;
    policy.maxConnections = 20;
    Start(policy);
    std::vector<std::unique_ptr<TestClient>> idle;
    for (int i = 0; i < 25; ++i) {
        idle.push_back(std::make_unique<TestClient>(server->Port()));
        idle.back()->Send("<partial");
        std::this_thread::sleep_for(2ms);  // a burst would overflow the listen backlog of 15
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Exchange(server->Port(), Frame("pms")), Frame("got:pms"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(idle.front()->ReadToEnd(), "");  // the oldest was closed
    EXPECT_GE(LinesStartingWith("连接数已达上限 20, 关闭最早的空闲连接 (客户端 127.0.0.1:"), 6u);
    // Room is made as each new connection comes, so the count settles just after it.
    for (int poll = 0; poll < 200 && server->LiveConnections() > 20; ++poll) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_LE(server->LiveConnections(), 20u);
}

TEST_F(ConnectionPolicyTest, ClientOutsideTheAllowedListIsClosedAtOnceAndLoggedOncePerMinute) {
    std::vector<std::string> rejected;
    TConnectionPolicy policy;
    policy.allowedClients = TClientFilter::Parse("127.0.0.1, 10.0.0.0/8", rejected);
    Start(policy);
    for (int attempt = 0; attempt < 3; ++attempt) {
        TestClient stranger(server->Port(), 10s, "127.0.0.2");
        stranger.Send(Frame("<DoorRequest type=\"ReadCard\"/>"));
        EXPECT_EQ(stranger.ReadToEnd(), "");
    }
    EXPECT_TRUE(recorder.Requests().empty());
    EXPECT_EQ(LogLines(), std::vector<std::string>{"拒绝不在 AllowedClients 中的客户端 127.0.0.2"});
    TestClient pms(server->Port(), 10s, "127.0.0.1");
    pms.Send(Frame("pms"));
    EXPECT_EQ(pms.ReadToEnd(), Frame("got:pms"));
}

}  // namespace
