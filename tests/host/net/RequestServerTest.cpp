#include "host/net/RequestServer.h"

#include "RecordingHandler.h"
#include "host/queue/EncoderQueue.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

class RequestServerTest : public testing::Test {
protected:
    void SetUp() override { server.Activate(0); }

    // Holds the queue, as a slow encoder operation ahead of every request would, until released.
    void HoldQueue() {
        auto entered = std::make_shared<std::promise<void>>();
        queue.Submit([entered, released = release.get_future().share()] {
            entered->set_value();
            released.wait();
        });
        entered->get_future().wait();
    }

    std::vector<std::string> LogLines() {
        std::lock_guard lock(logMutex);
        return logLines;
    }

    Recorder recorder;
    std::promise<void> release;
    std::mutex logMutex;
    std::vector<std::string> logLines;
    TEncoderQueue queue;
    TRequestServer server{[this] { return std::make_unique<RecordingHandler>(recorder); }, queue,
                          [this](const std::string& line) {
                              std::lock_guard lock(logMutex);
                              logLines.push_back(line);
                          }};
};

TEST_F(RequestServerTest, RepliesWithUtf8TextAndExactlyOneNul) {
    EXPECT_EQ(Exchange(server.Port(), Frame("<Door type=\"ReadCard\"/>")),
              Frame("got:<Door type=\"ReadCard\"/>"));
}

TEST_F(RequestServerTest, ReplyTextGoesOutAsItsUtf8Bytes) {
    recorder.behaviour = [](TConnection& connection, const std::string&) {
        SendReplyText(connection, "注销卡成功 ");
    };
    const std::string reply = Exchange(server.Port(), Frame("x"));
    ASSERT_EQ(reply.size(), 17u);  // five characters of three bytes, the blank, the NUL
    EXPECT_EQ(reply, std::string("注销卡成功 ") + '\0');
}

TEST_F(RequestServerTest, NulAsFirstByteHandsOverAnEmptyText) {
    EXPECT_EQ(Exchange(server.Port(), std::string(1, '\0')), Frame("got:"));
    EXPECT_EQ(recorder.Requests(), std::vector<std::string>{""});
}

TEST_F(RequestServerTest, Exactly16384BytesAreServed) {
    const std::string request(16384, 'a');
    EXPECT_EQ(Exchange(server.Port(), Frame(request)), Frame("got:" + request));
}

TEST_F(RequestServerTest, Request16385BytesLongIsDroppedWithoutHandlerOrReply) {
    EXPECT_EQ(Exchange(server.Port(), Frame(std::string(16385, 'a'))), "");
    EXPECT_TRUE(recorder.Requests().empty());
}

TEST_F(RequestServerTest, RequestArrivingByteByByteIsOneRequest) {
    TestClient client(server.Port());
    const std::string request = Frame("<a>\r\n张三\n</a>");
    for (char byte : request) {
        client.Send(std::string_view(&byte, 1));
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(client.ReadToEnd(), Frame("got:<a>\r\n张三\n</a>"));
}

TEST_F(RequestServerTest, OnlyTheFirstOfTwoRequestsIsHandled) {
    EXPECT_EQ(Exchange(server.Port(), Frame("first") + Frame("second")), Frame("got:first"));
    EXPECT_EQ(recorder.Requests(), std::vector<std::string>{"first"});
}

TEST_F(RequestServerTest, ClientThatHalfClosesStillGetsTheReply) {
    TestClient client(server.Port());
    client.Send(Frame("bye"));
    client.HalfClose();
    EXPECT_EQ(client.ReadToEnd(), Frame("got:bye"));
}

TEST_F(RequestServerTest, PeerClosingBeforeTheNulCostsNothing) {
    {
        TestClient client(server.Port());
        client.Send("no terminator");
    }
    EXPECT_EQ(Exchange(server.Port(), Frame("next")), Frame("got:next"));
    EXPECT_EQ(recorder.Requests(), std::vector<std::string>{"next"});
}

TEST_F(RequestServerTest, MalformedUtf8ReachesTheHandlerAsEmptyText) {
    EXPECT_EQ(Exchange(server.Port(), Frame("<a>\xC0\xAF</a>")), Frame("got:"));
    EXPECT_EQ(Exchange(server.Port(), Frame("<a>\xF4\x90\x80\x80</a>")), Frame("got:"));
    EXPECT_EQ(Exchange(server.Port(), Frame("<a>\xF0\x9F\x98\x80</a>")),
              Frame("got:<a>\xF0\x9F\x98\x80</a>"));
}

TEST_F(RequestServerTest, HandlerErrorEndsOnlyItsConnection) {
    recorder.behaviour = [](TConnection& connection, const std::string& request) {
        if (request == "throw") {
            throw std::runtime_error("bad request");
        }
        if (request == "reply then throw") {
            SendReplyText(connection, "sent");
            throw std::runtime_error("late");
        }
        SendReplyText(connection, "fine");
    };
    EXPECT_EQ(Exchange(server.Port(), Frame("throw")), "");
    EXPECT_EQ(Exchange(server.Port(), Frame("reply then throw")), Frame("sent"));
    EXPECT_EQ(Exchange(server.Port(), Frame("ok")), Frame("fine"));
}

TEST_F(RequestServerTest, NoReplyWhenTheHandlerSendsNone) {
    recorder.behaviour = [](TConnection&, const std::string&) {};
    EXPECT_EQ(Exchange(server.Port(), Frame("quiet")), "");
}

TEST_F(RequestServerTest, SlowHandlerDoesNotStopAcceptingAndReading) {
    std::atomic<bool> release = false;
    recorder.behaviour = [&](TConnection& connection, const std::string&) {
        while (!release) {
            std::this_thread::sleep_for(5ms);
        }
        SendReplyText(connection, "slow");
    };
    TestClient slow(server.Port());
    slow.Send(Frame("hold the encoder"));
    // While the handler holds the service, another connection is still accepted and read: its
    // oversized request is refused at once.
    EXPECT_EQ(Exchange(server.Port(), std::string(20000, 'x')), "");
    release = true;
    EXPECT_EQ(slow.ReadToEnd(), Frame("slow"));
}

TEST_F(RequestServerTest, HandlersNeverOverlap) {
    std::atomic<int> inside = 0;
    std::atomic<int> overlaps = 0;
    recorder.behaviour = [&](TConnection& connection, const std::string&) {
        if (++inside > 1) {
            ++overlaps;
        }
        std::this_thread::sleep_for(2ms);
        --inside;
        SendReplyText(connection, "done");
    };
    std::vector<std::thread> clients;
    for (int i = 0; i < 16; ++i) {
        clients.emplace_back(
            [&] { EXPECT_EQ(Exchange(server.Port(), Frame("r")), Frame("done")); });
    }
    for (auto& client : clients) {
        client.join();
    }
    EXPECT_EQ(overlaps, 0);
}

// A client that gives up while its request waits gets nothing carried out for it: a reset at any
// time, or a close later than the half-close grace.
TEST_F(RequestServerTest, RequestOfAClientThatGaveUpWhileQueuedIsNeverRun) {
    struct Case {
        const char* request;
        std::chrono::milliseconds before;
        bool reset;
    };
    const Case cases[] = {{"reset", 100ms, true},
                          {"closed late", TRequestServer::kHalfCloseGrace + 300ms, false}};
    for (const Case& c : cases) {
        HoldQueue();
        TestClient client(server.Port());
        client.Send(Frame(c.request));
        std::this_thread::sleep_for(c.before);
        c.reset ? client.Reset() : client.Close();
        std::this_thread::sleep_for(100ms);  // the server sees the peer go while the job waits
        release.set_value();
        release = {};
        EXPECT_EQ(Exchange(server.Port(), Frame("next")), Frame("got:next"));
    }
    EXPECT_EQ(recorder.Requests(), (std::vector<std::string>{"next", "next"}));
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("客户端已放弃, 未执行请求: reset (客户端 127.0.0.1:"))
        << lines[0];
    EXPECT_TRUE(lines[1].starts_with("客户端已放弃, 未执行请求: closed late (客户端 127.0.0.1:"))
        << lines[1];
}

// The framing's half-close: the client still waits for its reply, however long the queue takes.
TEST_F(RequestServerTest, HalfCloseWithTheRequestIsServedAfterALongWait) {
    HoldQueue();
    TestClient client(server.Port());
    client.Send(Frame("patient"));
    client.HalfClose();
    std::this_thread::sleep_for(TRequestServer::kHalfCloseGrace + 300ms);
    release.set_value();
    EXPECT_EQ(client.ReadToEnd(), Frame("got:patient"));
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(RequestServerTest, PeerLoggedAsDroppedShowsTypeWithoutLineBreaks) {
    HoldQueue();
    TestClient client(server.Port());
    client.Send(Frame("Issue\r\nCard"));
    std::this_thread::sleep_for(100ms);
    client.Reset();
    std::this_thread::sleep_for(100ms);
    release.set_value();
    EXPECT_EQ(Exchange(server.Port(), Frame("next")), Frame("got:next"));
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("客户端已放弃, 未执行请求: Issue??Card (客户端 ")) << lines[0];
}

// Stop: what waits is dropped and closed at once, the running request finishes and replies.
TEST_F(RequestServerTest, DeactivationDropsQueuedRequestsAndLetsTheRunningOneReply) {
    std::promise<void> entered;
    recorder.behaviour = [&](TConnection& connection, const std::string& request) {
        entered.set_value();
        release.get_future().wait();
        SendReplyText(connection, "done:" + request);
    };
    TestClient running(server.Port());
    running.Send(Frame("first"));
    entered.get_future().wait();
    TestClient second(server.Port()), third(server.Port());
    second.Send(Frame("second"));
    third.Send(Frame("third"));
    while (queue.Pending() < 2) {
        std::this_thread::sleep_for(1ms);
    }
    std::thread releaser([this] {
        std::this_thread::sleep_for(300ms);
        release.set_value();
    });
    server.Deactivate();  // well within the five seconds: no throw
    releaser.join();
    EXPECT_EQ(second.ReadToEnd(), "");
    EXPECT_EQ(third.ReadToEnd(), "");
    EXPECT_EQ(running.ReadToEnd(), Frame("done:first"));
    EXPECT_EQ(recorder.Requests(), std::vector<std::string>{"first"});
    auto lines = LogLines();
    std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
        return a.find("second") != std::string::npos && b.find("second") == std::string::npos;
    });  // the two may be read in either order
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("服务停止, 未执行请求: second (客户端 127.0.0.1:"))
        << lines[0];
    EXPECT_TRUE(lines[1].starts_with("服务停止, 未执行请求: third (客户端 127.0.0.1:")) << lines[1];
}

TEST_F(RequestServerTest, PortInUseIsRefusedWithTheKnownText) {
    TRequestServer other([this] { return std::make_unique<RecordingHandler>(recorder); }, queue);
    try {
        other.Activate(server.Port());
        FAIL() << "bound a port in use";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Could not bind socket. Address and port are already in use.");
    }
    EXPECT_FALSE(other.Active());
}

TEST_F(RequestServerTest, DeactivationClosesIdleClientsAndFreesThePortAtOnce) {
    const uint16_t port = server.Port();
    EXPECT_EQ(Exchange(port, Frame("before")), Frame("got:before"));  // leaves a TIME_WAIT behind
    TestClient idle(port);
    const auto start = std::chrono::steady_clock::now();
    server.Deactivate();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(idle.ReadToEnd(), "");
    EXPECT_EQ(server.LiveConnections(), 0u);

    server.Activate(port);
    EXPECT_EQ(Exchange(port, Frame("after")), Frame("got:after"));
}

TEST_F(RequestServerTest, DeactivationGivesUpOnABusyHandlerAfterFiveSeconds) {
    // Shared with the handler, which may still be waking when this test body has returned.
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        std::atomic<bool> entered = false;
    };
    const auto gate = std::make_shared<Gate>();
    recorder.behaviour = [gate](TConnection&, const std::string&) {
        gate->entered = true;
        std::unique_lock lock(gate->mutex);
        gate->opened.wait(lock, [&] { return gate->open; });
    };
    TestClient busy(server.Port());
    busy.Send(Frame("stuck"));
    while (!gate->entered) {
        std::this_thread::sleep_for(1ms);
    }
    const auto start = std::chrono::steady_clock::now();
    try {
        server.Deactivate();
        FAIL() << "no timeout";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Terminate Thread Timeout");
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 4900ms);
    {
        std::lock_guard lock(gate->mutex);
        gate->open = true;
    }
    gate->opened.notify_all();
}

}  // namespace
