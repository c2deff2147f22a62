#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// The one place where work meets the encoder. Every job that touches the encoder, the record
// store or the settings file (PMS requests of every protocol, the operator's dialogs) runs here,
// one at a time, in the order submitted, on the queue's own thread. Nothing else takes a lock
// around those objects: because exactly one thread ever runs such a job, nothing interleaves, and
// a request waits behind the ones that came before it, never behind a luckier thread.
class TEncoderQueue {
public:
    using Work = std::function<void()>;
    // Called exactly once: with true when the job's turn comes, with false when it is dropped
    // before it started (then on the thread that dropped it).
    using Job = std::function<void(bool start)>;

    // Starts the worker thread.
    TEncoderQueue();
    // Stop().
    ~TEncoderQueue();
    TEncoderQueue(const TEncoderQueue&) = delete;
    TEncoderQueue& operator=(const TEncoderQueue&) = delete;

    // Queues the job behind every job submitted before it; never blocks on a running job. owner
    // tags it for DropPending. After Stop the job is refused: it is called with false at once. An
    // exception from a job is swallowed: one job cannot stop the queue.
    void Submit(Job job, const void* owner = nullptr);
    // A job that does nothing when dropped.
    void Submit(Work run);

    // Drops every job of this owner that has not started; the running job goes on.
    void DropPending(const void* owner);

    // Drops every job not yet started, waits for the running one and joins the thread. Safe to
    // call more than once.
    void Stop();

    // Jobs waiting to start (the running one not counted).
    size_t Pending() const;

private:
    struct Entry {
        Job job;
        const void* owner;
    };

    void RunJobs();
    static void Call(Job& job, bool start);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Entry> jobs_;
    bool stopping_ = false;
    std::mutex joinMutex_;  // Stop may be called from two threads at once
    std::thread worker_;    // last: starts once the rest exists
};
