#include "host/net/RequestServer.h"
#include "support/ServiceFixture.h"

#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The door-lock service with a slow simulated encoder: requests wait their turn on the queue.
class DoorlockQueueTest : public ServiceFixture {
protected:
    void StartWithEncoderDelay(int delayMs, const std::string& doorlockOptions = "") {
        folder.WriteFile("EncoderSim.ini",
                         "[Encoder]\r\nDelayMs=" + std::to_string(delayMs) + "\r\n");
        Start(doorlockOptions);
    }

    // The rooms of the cards written, in the encoder's order.
    std::vector<std::string> WrittenRooms() const {
        std::vector<std::string> rooms;
        for (const std::string& line : EncoderJournal()) {
            if (line.starts_with("NewKey\t") || line.starts_with("DupKey\t")) {
                const size_t start = line.find('\t', line.find('\t') + 1) + 1;
                rooms.push_back(line.substr(start, line.find('\t', start) - start));
            }
        }
        return rooms;
    }

    bool EncoderBusy() const {
        for (const std::string& line : EncoderJournal()) {
            if (line.starts_with("EraseKeyCard")) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(DoorlockQueueTest, QueuedRequestsReachTheEncoderInTheOrderTheyArrived) {
    StartWithEncoderDelay(25);
    constexpr int kRequests = 20;
    std::vector<std::future<std::string>> replies;
    std::vector<std::string> expected;
    for (int i = 0; i < kRequests; ++i) {
        const std::string room = std::to_string(100 + i);
        expected.push_back(Utf8ToHex(room));
        replies.push_back(std::async(std::launch::async,
                                     [this, room] { return Send(IssueCardRequest(room, "0")); }));
        // Each arrives after the one before (with room for a thread's start on a busy machine),
        // while the encoder works on an earlier one.
        std::this_thread::sleep_for(20ms);
    }
    for (auto& reply : replies) {
        EXPECT_NE(reply.get().find("<ResultCode>200</ResultCode>"), std::string::npos);
    }
    EXPECT_EQ(WrittenRooms(), expected);
}

// A PMS that times out and gives up must not get a card written later for nobody, least of all
// over the card just made for the client before it.
TEST_F(DoorlockQueueTest, ClientThatGaveUpGetsNoCardAndTheCardBeforeItStaysIntact) {
    StartWithEncoderDelay(1000, "SaveDoorlockRecord=1\r\n");
    auto first =
        std::async(std::launch::async, [this] { return Send(IssueCardRequest("301", "0")); });
    while (!EncoderBusy()) {
        std::this_thread::sleep_for(5ms);
    }
    {
        TestClient impatient(service->Host().ListeningPort());
        impatient.Send(IssueCardRequest("302", "0") + '\0');
        std::this_thread::sleep_for(TRequestServer::kHalfCloseGrace + 300ms);
    }  // gives up while the first card is still being written
    EXPECT_EQ(first.get(), DoorResponse("200", "发卡成功", "1001"));
    // The first reply leaves before the dropped job's turn is over; the next request comes after
    // it.
    EXPECT_NE(Send("<DoorRequest type=\"ReadCard\"/>").find("<CardNo>1001</CardNo>"),
              std::string::npos);

    EXPECT_EQ(WrittenRooms(), std::vector<std::string>{Utf8ToHex("301")});
    EXPECT_EQ(ProfileFile(folder.Path("EncoderSim.ini")).ReadValue("Card", "Room"), "301");
    EXPECT_EQ(Query("select RoomNo, CardNo from T_IssueCardRecord"), (Rows{{"0001301", "1001"}}));
    const auto log = Log();
    const auto dropped = std::find_if(log.begin(), log.end(), [](const std::string& entry) {
        return entry.starts_with("客户端已放弃, 未执行请求: IssueCard (客户端 127.0.0.1:");
    });
    EXPECT_NE(dropped, log.end());
}

}  // namespace
