#include "host/traffic/TrafficMonitor.h"

TTrafficMonitor::TTrafficMonitor(const TClock& clock, size_t kept) : clock_(clock), kept_(kept) {}

void TTrafficMonitor::Publish(TTrafficEvent event) {
    event.time = clock_.Now();
    // Subscribers are called under the lock, so that one that has unsubscribed is never called
    // afterwards and every subscriber sees the events in the order they were kept.
    std::lock_guard lock(mutex_);
    if (!event.result.empty()) {
        ++served_;
    }
    for (const auto& [subscription, subscriber] : subscribers_) {
        subscriber(event);
    }
    events_.push_back(std::move(event));
    if (events_.size() > kept_) {
        events_.pop_front();
    }
}

std::vector<TTrafficEvent> TTrafficMonitor::Recent() const {
    std::lock_guard lock(mutex_);
    return {events_.begin(), events_.end()};
}

uint64_t TTrafficMonitor::Served() const {
    std::lock_guard lock(mutex_);
    return served_;
}

int TTrafficMonitor::Subscribe(Subscriber subscriber) {
    std::lock_guard lock(mutex_);
    subscribers_.emplace(nextSubscription_, std::move(subscriber));
    return nextSubscription_++;
}

int TTrafficMonitor::Subscribe(Subscriber subscriber, std::vector<TTrafficEvent>& recent) {
    std::lock_guard lock(mutex_);
    recent.assign(events_.begin(), events_.end());
    subscribers_.emplace(nextSubscription_, std::move(subscriber));
    return nextSubscription_++;
}

void TTrafficMonitor::Unsubscribe(int subscription) {
    std::lock_guard lock(mutex_);
    subscribers_.erase(subscription);
}
