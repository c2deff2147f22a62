#pragma once

#include "host/traffic/TrafficEvent.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

// The traffic of every protocol, for whoever watches it: the last events kept, and each new one
// handed to the subscribers. A request never waits for a watcher: a subscriber is called on the
// publishing thread and must only take the event over (a window posts it to its own thread).
class TTrafficMonitor {
public:
    static constexpr size_t kKeptEvents = 1000;
    using Subscriber = std::function<void(const TTrafficEvent&)>;

    explicit TTrafficMonitor(const TClock& clock, size_t kept = kKeptEvents);

    // Stamps the event with the time and keeps it; the oldest goes beyond the kept number.
    void Publish(TTrafficEvent event);

    // The kept events, oldest first.
    std::vector<TTrafficEvent> Recent() const;
    // Requests that got a reply since the start.
    uint64_t Served() const;

    // Returns a number for Unsubscribe. A subscriber may not publish, subscribe or unsubscribe.
    int Subscribe(Subscriber subscriber);
    // The same, and recent becomes the kept events of that moment, oldest first: together with
    // the subscriber they miss no event and give none twice.
    int Subscribe(Subscriber subscriber, std::vector<TTrafficEvent>& recent);
    // After it returns, the subscriber is not called again.
    void Unsubscribe(int subscription);

private:
    const TClock& clock_;
    const size_t kept_;
    mutable std::mutex mutex_;
    std::deque<TTrafficEvent> events_;
    uint64_t served_ = 0;
    std::map<int, Subscriber> subscribers_;
    int nextSubscription_ = 0;
};
