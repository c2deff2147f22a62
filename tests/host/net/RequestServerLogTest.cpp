// Bytes that never become a request get no reply; the log says why in one line, unless nothing
// was sent at all.

#include "host/net/RequestServer.h"
#include "host/queue/EncoderQueue.h"

#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// Never called: none of these connections brings a whole request.
class UnusedHandler final : public TMessageHandler {
public:
    void HandleMessage(TConnection&, const std::string&) override { ADD_FAILURE(); }
};

class RequestServerLogTest : public testing::Test {
protected:
    void SetUp() override { server.Activate(0); }

    std::vector<std::string> LogLines() {
        std::lock_guard lock(logMutex);
        return logLines;
    }

    std::mutex logMutex;
    std::vector<std::string> logLines;
    TEncoderQueue queue;
    TRequestServer server{[] { return std::make_unique<UnusedHandler>(); }, queue,
                          [this](const std::string& line) {
                              std::lock_guard lock(logMutex);
                              logLines.push_back(line);
                          }};
};

TEST_F(RequestServerLogTest, BytesThatAreNoRequestLeaveOneLineSayingWhy) {
    struct Case {
        std::string bytes;
        std::string line;  // up to the client's address; empty: no line
    };
    const std::string tooLong = "请求超过 16384 字节, 已关闭 (客户端 127.0.0.1:";
    const Case cases[] = {
        {std::string(16385, 'a') + '\0', tooLong},
        {std::string(16385, 'a'), tooLong},  // no NUL needed to know
        {"<DoorRequest type=\"ReadCard\"/>",
         "客户端在请求结尾的 NUL 之前关闭了连接 (已收到 30 字节), 未处理 (客户端 127.0.0.1:"},
        {"", ""},  // a port check
    };
    for (const Case& c : cases) {
        const size_t before = LogLines().size();
        TestClient client(server.Port());
        client.Send(c.bytes);
        client.HalfClose();
        // The line is written before the connection closes.
        EXPECT_EQ(client.ReadToEnd(), "") << c.line;
        const std::vector<std::string> lines = LogLines();
        const std::vector<std::string> added(lines.begin() + static_cast<std::ptrdiff_t>(before),
                                             lines.end());
        if (c.line.empty()) {
            EXPECT_TRUE(added.empty()) << added.front();
        } else {
            ASSERT_EQ(added.size(), 1u) << c.line;
            EXPECT_TRUE(added[0].starts_with(c.line)) << added[0];
            EXPECT_TRUE(added[0].ends_with(")")) << added[0];
        }
    }
}

}  // namespace
