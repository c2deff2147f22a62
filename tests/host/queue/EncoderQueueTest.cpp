#include "host/queue/EncoderQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>
#include <thread>
#include <vector>

namespace {

// Holds the queue's thread until opened, as a slow encoder operation would.
class Gate {
public:
    void Hold(TEncoderQueue& queue) {
        queue.Submit([this] {
            entered_.set_value();
            opened_.get_future().wait();
        });
        entered_.get_future().wait();
    }
    void Open() { opened_.set_value(); }

private:
    std::promise<void> entered_;
    std::promise<void> opened_;
};

// Waits until every job submitted so far has had its turn.
void Drain(TEncoderQueue& queue) {
    std::promise<void> done;
    queue.Submit([&] { done.set_value(); });
    done.get_future().wait();
}

TEST(EncoderQueueTest, JobsRunOneAtATimeInSubmissionOrderOnOneThread) {
    TEncoderQueue queue;
    std::vector<int> order;
    std::set<std::thread::id> threads;
    std::atomic<int> inside = 0, overlaps = 0;
    Gate gate;
    gate.Hold(queue);
    for (int i = 0; i < 50; ++i) {
        queue.Submit([&, i] {
            overlaps += ++inside > 1;
            order.push_back(i);
            threads.insert(std::this_thread::get_id());
            --inside;
        });
    }
    EXPECT_EQ(queue.Pending(), 50u);
    gate.Open();
    Drain(queue);
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(order[i], i);
    }
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST(EncoderQueueTest, DropPendingDropsOnlyThatOwnersWaitingJobs) {
    TEncoderQueue queue;
    const int mine = 0, other = 0;
    std::vector<std::string> calls;
    std::mutex mutex;
    const auto record = [&](std::string name) {
        return [&, name](bool start) {
            std::lock_guard lock(mutex);
            calls.push_back(name + (start ? " ran" : " dropped"));
        };
    };
    Gate gate;
    gate.Hold(queue);
    queue.Submit(record("a"), &mine);
    queue.Submit(record("b"), &other);
    queue.Submit(record("c"), &mine);
    queue.DropPending(&mine);
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(calls, (std::vector<std::string>{"a dropped", "c dropped"}));  // at once, here
    }
    gate.Open();
    Drain(queue);
    EXPECT_EQ(calls, (std::vector<std::string>{"a dropped", "c dropped", "b ran"}));
}

TEST(EncoderQueueTest, StopLetsTheRunningJobFinishAndDropsTheRest) {
    TEncoderQueue queue;
    std::atomic<bool> runningDone = false;
    std::vector<bool> later;
    Gate gate;
    gate.Hold(queue);
    queue.Submit([&] { runningDone = true; });  // behind the gate: dropped by Stop
    queue.Submit([&](bool start) { later.push_back(start); });
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate.Open();
    });
    queue.Stop();  // returns only once the gate's job is over
    opener.join();
    EXPECT_FALSE(runningDone);
    EXPECT_EQ(later, std::vector<bool>{false});

    bool refused = false;
    queue.Submit([&](bool start) { refused = !start; });
    EXPECT_TRUE(refused);  // after Stop: dropped at once, never run
}

TEST(EncoderQueueTest, AThrowingJobDoesNotStopTheQueue) {
    TEncoderQueue queue;
    queue.Submit([] { throw std::runtime_error("encoder fell off"); });
    std::promise<void> next;
    queue.Submit([&] { next.set_value(); });
    EXPECT_EQ(next.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

}  // namespace
