/*
 * Runs jobs one at a time on the worker thread, in the order they were submitted. Submit appends
 * under mutex_ and wakes the worker; RunJobs pops the front entry under the lock and calls it
 * outside the lock, so a submitter never waits on a running job. A job that leaves the queue unrun
 * (through DropPending, through Stop, or through a Submit once stopping_ is set) is called with
 * false on the dropping thread, after the lock is released.
 */
#include "host/queue/EncoderQueue.h"

#include <vector>

TEncoderQueue::TEncoderQueue() : worker_([this] { RunJobs(); }) {}

TEncoderQueue::~TEncoderQueue() {
    Stop();
}

void TEncoderQueue::Submit(Job job, const void* owner) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            jobs_.push_back({std::move(job), owner});
            wake_.notify_one();
            return;
        }
    }
    // Refused after Stop: the caller's own thread reports the drop.
    Call(job, false);
}

void TEncoderQueue::Submit(Work run) {
    // Tagged with no owner, so DropPending(nullptr) also drops these.
    Submit([run = std::move(run)](bool start) {
        if (start) {
            run();
        }
    });
}

void TEncoderQueue::DropPending(const void* owner) {
    std::vector<Job> dropped;
    {
        std::lock_guard lock(mutex_);
        for (auto entry = jobs_.begin(); entry != jobs_.end();) {
            if (entry->owner == owner) {
                dropped.push_back(std::move(entry->job));
                entry = jobs_.erase(entry);
            } else {
                ++entry;
            }
        }
    }
    // Outside the lock: a dropped job may log or submit without holding up the worker.
    for (Job& job : dropped) {
        Call(job, false);
    }
}

void TEncoderQueue::Stop() {
    std::deque<Entry> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(jobs_);
        wake_.notify_one();
    }
    for (Entry& entry : dropped) {
        Call(entry.job, false);
    }
    std::lock_guard lock(joinMutex_);
    // A job that calls Stop is running on the worker itself, and a thread cannot join itself, so
    // only other threads join.
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) {
        worker_.join();
    }
}

size_t TEncoderQueue::Pending() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

void TEncoderQueue::RunJobs() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) {
                return;  // stopping, and nothing was left to run
            }
            job = std::move(jobs_.front().job);
            jobs_.pop_front();
        }
        Call(job, true);
    }
}

void TEncoderQueue::Call(Job& job, bool start) {
    try {
        job(start);
    } catch (...) {
        // The job reports its own failures; the next one must still run.
    }
}
