// doorlockd services on one PostgreSQL store, each with its own data directory and simulated
// encoder, as the front desks of one hotel; and one service whose store goes away under load.

#include "support/ChildProcess.h"
#include "support/LogLines.h"
#include "support/PostgresServer.h"
#include "support/ProgramFolder.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

const std::string kStarted = "门锁接口监听服务器已经启动...";

std::string IssueRequest(const std::string& registerId, const std::string& room, bool copy) {
    const std::string fields[] = {
        registerId,   "00",       "01",         room,       "G",
        "2026-12-16", "14:00:00", "2026-12-18", "12:00:00", copy ? "1" : "0"};
    std::string request = "<DoorRequest type=\"IssueCard\"><RequestID/>";
    for (const std::string& field : fields) {
        request += "<A>" + field + "</A>";
    }
    return request + "</DoorRequest>" + '\0';
}

// The reply's card number when it acknowledged the card; empty otherwise.
std::string AcknowledgedCard(const std::string& reply) {
    if (reply.find("<ResultCode>200</ResultCode>") == std::string::npos) {
        return {};
    }
    const size_t from = reply.find("<CardNo>") + 8;
    return reply.substr(from, reply.find("</CardNo>") - from);
}

// One front desk: a program folder with its own encoder, settings and log, and the shared store.
class Desk {
public:
    // lockOptions: the [DoorlockOption] lines beside SaveDoorlockRecord=1.
    Desk(const PostgresServer& store, int firstCardNo,
         const std::string& lockOptions = "UseNativeDoorlockDb=1\r\n") {
        folder_.WriteFile("Option.ini",
                          "[SysOption]\r\nDoorlockPortNo=" + std::to_string(port_) +
                              "\r\n[DoorlockOption]\r\nSaveDoorlockRecord=1\r\n" + lockOptions +
                              "[Store]\r\nEngine=postgresql\r\nConnection=" + store.Connection() +
                              "\r\n");
        // Card numbers of their own, so that a journal row names the desk that wrote the card.
        folder_.WriteFile("EncoderSim.ini",
                          "[Encoder]\r\nNextCardNo=" + std::to_string(firstCardNo) + "\r\n");
        // env execs the service in its own process, so signals reach the service.
        daemon_ = std::make_unique<ChildProcess>(
            "/usr/bin/env",
            std::vector<std::string>{"ENCODERSIM_DIR=" + folder_.Dir(), folder_.Path("doorlockd")});
        EXPECT_EQ(daemon_->ReadLine(), kStarted);
    }
    ~Desk() {
        if (daemon_) {
            Stop();
        }
    }

    uint16_t Port() const { return port_; }
    std::string Issue(const std::string& registerId, const std::string& room, bool copy) const {
        return Exchange(port_, IssueRequest(registerId, room, copy));
    }
    // The times field (hexadecimal GBK) of each NewKey or DupKey call, in order.
    std::vector<std::string> EncodedTimes(const std::string& call) const {
        std::vector<std::string> times;
        for (const std::string& line : folder_.ReadLines("EncoderSim.log")) {
            if (line.starts_with(call + "\t")) {
                size_t field = 0;
                for (int i = 0; i < 4; ++i) {
                    field = line.find('\t', field) + 1;
                }
                times.push_back(line.substr(field, line.find('\t', field) - field));
            }
        }
        return times;
    }
    std::string LogText() const { return ReadLogFolderText(folder_.Dir()); }
    void Stop() {
        daemon_->Signal(SIGTERM);
        EXPECT_EQ(daemon_->Wait(), 0) << daemon_->Errors();
        daemon_.reset();
    }

private:
    uint16_t port_ = FreePort();
    ProgramFolder folder_{"doorlockd", "liblockdll.so", "Install.ini"};
    std::unique_ptr<ChildProcess> daemon_;
};

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) {
        ++count;
    }
    return count;
}

TEST(SharedPostgresStoreTest, ADuplicateAtAnotherDeskCarriesTheNewCardsStart) {
    PostgresServer store;
    store.CreateRecordStore();
    // A start the second desk worked out itself would be half an hour earlier.
    Desk first(store, 1001), second(store, 500001, "UseNativeDoorlockDb=1\r\nDelayMinutes=30\r\n");

    EXPECT_EQ(AcknowledgedCard(first.Issue("R1", "01", false)), "1001");
    EXPECT_EQ(AcknowledgedCard(second.Issue("R1", "01", true)), "500001");

    const auto newCard = first.EncodedTimes("NewKey");
    const auto copy = second.EncodedTimes("DupKey");
    ASSERT_EQ(newCard.size(), 1u);
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_EQ(copy.front(), newCard.front());
    EXPECT_EQ(store.Query("select CardNo, IsCopy, LastCheckInTime = (select LastCheckInTime from "
                          "T_Room where RoomNo = '000101') from T_IssueCardRecord order by RowNo"),
              (Rows{{"1001", "0", "1"}, {"500001", "1", "1"}}));
}

// 32 clients at each of two desks, new cards and copies for four rooms: no acknowledged card goes
// unjournaled or twice, and the rooms the desks add at the same moment get one row each.
TEST(SharedPostgresStoreTest, ConcurrentDesksJournalEachCardOnceAndKeepOneRowPerRoom) {
    constexpr int kClients = 32;
    constexpr int kRequestsPerClient = 6;
    const std::vector<std::string> rooms = {"11", "12", "13", "14"};
    PostgresServer store;
    store.CreateRecordStore();
    Desk first(store, 1001), second(store, 500001);

    std::mutex mutex;
    std::set<std::pair<std::string, std::string>> acknowledged;  // register id, card number
    int unacknowledged = 0;
    std::vector<std::thread> clients;
    for (const Desk* desk : {&first, &second}) {
        for (int client = 0; client < kClients; ++client) {
            clients.emplace_back([&, desk, client] {
                for (int i = 0; i < kRequestsPerClient; ++i) {
                    const std::string registerId = std::to_string(desk->Port()) + "-" +
                                                   std::to_string(client) + "-" + std::to_string(i);
                    const std::string card = AcknowledgedCard(desk->Issue(
                        registerId, rooms[(client + i) % rooms.size()], (client + i) % 3 != 0));
                    std::lock_guard lock(mutex);
                    if (card.empty()) {
                        ++unacknowledged;
                    } else {
                        EXPECT_TRUE(acknowledged.emplace(registerId, card).second) << card;
                    }
                }
            });
        }
    }
    for (std::thread& client : clients) {
        client.join();
    }

    EXPECT_EQ(unacknowledged, 0);
    EXPECT_EQ(acknowledged.size(), 2u * kClients * kRequestsPerClient);
    std::multiset<std::pair<std::string, std::string>> journaled;
    for (const auto& row : store.Query("select RegisterId, CardNo from T_IssueCardRecord")) {
        journaled.emplace(row[0], row[1]);
    }
    EXPECT_EQ(journaled, std::multiset(acknowledged.begin(), acknowledged.end()));
    EXPECT_EQ(store.Query("select RoomNo, count(*) from T_Room group by RoomNo order by RoomNo"),
              (Rows{{"000111", "1"}, {"000112", "1"}, {"000113", "1"}, {"000114", "1"}}));
}

// Requests handed out in numbered turns, so that the store stops and starts at known points of
// the load whatever the speed of the machine.
class TurnedLoad {
public:
    TurnedLoad(const Desk& desk, int clients) {
        for (int client = 0; client < clients; ++client) {
            threads_.emplace_back([this, &desk] { Run(desk); });
        }
    }
    ~TurnedLoad() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        changed_.notify_all();
        for (std::thread& thread : threads_) {
            thread.join();
        }
    }

    // Lets the next n requests go.
    void Allow(int n) {
        std::lock_guard lock(mutex_);
        allowed_ += n;
        changed_.notify_all();
    }
    // Waits until the first n requests were answered (or given up).
    void AwaitAnswered(int n) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return answered_ >= n; });
    }
    // The card numbers of the acknowledged replies, and how many replies were not.
    std::vector<std::string> Acknowledged() {
        std::lock_guard lock(mutex_);
        return acknowledged_;
    }
    int Unacknowledged() {
        std::lock_guard lock(mutex_);
        return unacknowledged_;
    }

private:
    void Run(const Desk& desk) {
        for (;;) {
            int turn = 0;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return finished_ || taken_ < allowed_; });
                if (finished_) {
                    return;
                }
                turn = taken_++;
            }
            std::string card;
            try {
                card = AcknowledgedCard(desk.Issue("T" + std::to_string(turn), "21", false));
            } catch (const std::exception&) {
                // No reply: counted below as unacknowledged.
            }
            std::lock_guard lock(mutex_);
            ++answered_;
            if (card.empty()) {
                ++unacknowledged_;
            } else {
                acknowledged_.push_back(card);
            }
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    int allowed_ = 0, taken_ = 0, answered_ = 0, unacknowledged_ = 0;
    bool finished_ = false;
    std::vector<std::string> acknowledged_;
    std::vector<std::thread> threads_;
};

// The store stops while requests are on their way and starts while others are: the encoder goes
// on, so every request is acknowledged; the rows written while it was away wait in the pending
// file and reach the store, in the order of the cards, at the first operation after it is back.
TEST(SharedPostgresStoreTest, StoreStoppedAndStartedUnderLoadLosesNoJournalRow) {
    constexpr int kTurn = 40;
    PostgresServer store;
    store.CreateRecordStore();
    Desk desk(store, 1001, "");
    {
        TurnedLoad load(desk, 4);
        load.Allow(kTurn);
        load.AwaitAnswered(kTurn / 2);
        store.Stop();
        load.Allow(kTurn);
        load.AwaitAnswered(2 * kTurn);
        load.Allow(kTurn);
        store.Start();
        load.AwaitAnswered(3 * kTurn);
        load.Allow(kTurn);
        load.AwaitAnswered(4 * kTurn);

        EXPECT_EQ(load.Unacknowledged(), 0);
        std::vector<std::string> cards = load.Acknowledged();
        ASSERT_EQ(cards.size(), 4u * kTurn);
        std::sort(cards.begin(), cards.end(), [](const std::string& a, const std::string& b) {
            return std::stoll(a) < std::stoll(b);
        });
        Rows expected;
        for (const std::string& card : cards) {
            expected.push_back({card});
        }
        EXPECT_EQ(store.Query("select CardNo from T_IssueCardRecord order by RowNo"), expected);
    }
    desk.Stop();
    const std::string log = desk.LogText();
    EXPECT_EQ(Occurrences(log, "连接中断, 每次操作时重连"), 1u) << log;
    EXPECT_EQ(Occurrences(log, "已恢复连接"), 1u) << log;
    EXPECT_GE(Occurrences(log, "发卡记录已存入待写文件"), 1u);
    EXPECT_EQ(Occurrences(log, "条发卡记录已写入记录库"), 1u);
}

}  // namespace
