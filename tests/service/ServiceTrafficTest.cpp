/*
 * Checks the traffic records a running service keeps, one per XML or FIAS request. Each record
 * holds protocol, client address, request type, room, result, card number, request text and reply
 * text, or a drop reason when nothing was answered. Served rises with answered requests and stays
 * at zero when requests are refused or abandoned.
 */
#include "support/ServiceFixture.h"
#include "support/TestClient.h"

#include <thread>

namespace {

using namespace std::chrono_literals;

// What the operator's traffic view receives from a running service.
class ServiceTrafficTest : public ServiceFixture {
protected:
    std::vector<TTrafficEvent> Events() const { return service->Host().Traffic.Recent(); }
};

// Both requests are answered, so two events appear in order. The second reads back the card the
// first one issued, number 1001.
TEST_F(ServiceTrafficTest, AnsweredXmlRequestsShowTheirOutcome) {
    Start();
    const std::string request = IssueCardRequest("01", "0");
    const std::string reply = Send(request);
    Send("<DoorRequest type=\"ReadCard\"/>");
    const auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    const TTrafficEvent& issue = events[0];
    EXPECT_EQ(issue.protocol, "XML");
    EXPECT_TRUE(issue.client.starts_with("127.0.0.1:")) << issue.client;
    EXPECT_EQ(issue.requestType, "IssueCard");
    EXPECT_EQ(issue.room, "000101");
    EXPECT_EQ(issue.result, "200");
    EXPECT_EQ(issue.cardNo, "1001");
    EXPECT_EQ(issue.dropReason, "");
    EXPECT_EQ(issue.request, request);
    EXPECT_EQ(issue.reply, reply);
    EXPECT_EQ(issue.time, kNow);
    EXPECT_EQ(events[1].requestType, "ReadCard");
    EXPECT_EQ(events[1].cardNo, "1001");
    EXPECT_EQ(service->Host().Traffic.Served(), 2u);
}

TEST_F(ServiceTrafficTest, RequestsWithoutAReplyAndDroppedOnesSayWhy) {
    Start();
    EXPECT_EQ(Send("<DoorRequest type=\"Unknown\"/>"), "(none)");
    // The client leaves while its issue request waits in the queue, so the service records it with
    // a drop reason instead of running it. The NUL that ends a request is appended by hand here.
    SendAndGiveUpWhileQueued(service->Host().Queue, service->Host().ListeningPort(),
                             IssueCardRequest("01", "0") + '\0');
    OnQueue([] { return 0; });  // the dropped job has been dealt with
    const auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].requestType, "Unknown");
    EXPECT_EQ(events[0].result, "");
    EXPECT_EQ(events[0].dropReason, "未知的请求类型 'Unknown', 不作应答");
    EXPECT_EQ(events[1].requestType, "IssueCard");
    EXPECT_EQ(events[1].dropReason, "客户端已放弃, 未执行");
    EXPECT_EQ(service->Host().Traffic.Served(), 0u);
}

// One write carries a key record followed by a malformed record, and after a pause a delete record
// follows. The first two events can be recorded in either order, so they are picked by request
// type.
TEST_F(ServiceTrafficTest, FiasKeyRecordsAndMalformedRecordsAppearToo) {
    const uint16_t port = FreePort();
    Start("[Fias]\r\nMode=2\r\nPort=" + std::to_string(port) + "\r\n");
    TestClient pms(port);
    pms.Send("\x02KR|WS3|RN0101|KTN|GD081206|\x03\x02K|\x03");
    std::this_thread::sleep_for(300ms);
    pms.Send("\x02KD|RN0101|\x03");
    // Polls up to 100 times at 20 ms for all three events before checking.
    for (int i = 0; i < 100 && Events().size() < 3; ++i) {
        std::this_thread::sleep_for(20ms);
    }
    const auto events = Events();
    ASSERT_EQ(events.size(), 3u);
    const TTrafficEvent& key = events[0].requestType == "KR" ? events[0] : events[1];
    const TTrafficEvent& malformed = events[0].requestType == "KR" ? events[1] : events[0];
    EXPECT_EQ(key.protocol, "FIAS");
    EXPECT_TRUE(key.client.starts_with("127.0.0.1:")) << key.client;
    EXPECT_EQ(key.room, "0101");
    EXPECT_EQ(key.result, "OK");
    EXPECT_EQ(key.cardNo, "1001");
    EXPECT_EQ(key.request, "KR|WS3|RN0101|KTN|GD081206|");
    // Only the start of the reply is fixed; the rest is not compared.
    EXPECT_TRUE(key.reply.starts_with("KA|WS3|ASOK|CTKey made|")) << key.reply;
    EXPECT_EQ(malformed.protocol, "FIAS");
    EXPECT_EQ(malformed.result, "");
    EXPECT_TRUE(malformed.dropReason.starts_with("记录格式错误")) << malformed.dropReason;
    EXPECT_EQ(events[2].requestType, "KD");
}

}  // namespace
