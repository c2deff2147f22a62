/*
 * Tests TTrafficMonitor, which keeps a bounded list of the latest events, stamps each one with its
 * clock as it is published, counts served requests and passes every new event to its subscribers.
 * The subscribe overload that also returns the kept events lets a viewer start from the list
 * without a gap or a repeat.
 */
#include "host/traffic/TrafficMonitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An event with the given request type and result, "200" by default.
TTrafficEvent Event(const std::string& type, const std::string& result = "200") {
    TTrafficEvent event;
    event.requestType = type;
    event.result = result;
    return event;
}

std::vector<std::string> Types(const std::vector<TTrafficEvent>& events) {
    std::vector<std::string> types;
    for (const TTrafficEvent& event : events) {
        types.push_back(event.requestType);
    }
    return types;
}

// With room for 3 and four events published, the oldest ("a") is dropped and the rest come oldest
// first. The time is the clock's value at Publish.
TEST(TrafficMonitorTest, KeepsTheLastEventsOldestFirstStampedWithTheClock) {
    const TFixedClock clock(EncodeDateTime({2008, 12, 5, 10, 0, 0}));
    TTrafficMonitor monitor(clock, 3);
    for (const char* type : {"a", "b", "c", "d"}) {
        monitor.Publish(Event(type));
    }
    const auto events = monitor.Recent();
    EXPECT_EQ(Types(events), (std::vector<std::string>{"b", "c", "d"}));
    EXPECT_EQ(events.front().time, clock.Now());
}

// Only the event with neither type nor result is not counted. Served keeps counting past the two
// events that are kept.
TEST(TrafficMonitorTest, CountsOnlyRequestsThatGotAReply) {
    const TFixedClock clock(1);
    TTrafficMonitor monitor(clock, 2);
    monitor.Publish(Event("IssueCard"));
    monitor.Publish(Event("IssueCard", "500"));
    monitor.Publish(Event("", ""));  // dropped or refused
    monitor.Publish(Event("KR", "OK"));
    EXPECT_EQ(monitor.Served(), 3u);  // beyond what is kept
}

// Subscribe returns an id for Unsubscribe. A subscriber gets only events published after it
// joined.
TEST(TrafficMonitorTest, SubscribersSeeEveryNewEventUntilTheyLeave) {
    const TFixedClock clock(1);
    TTrafficMonitor monitor(clock);
    monitor.Publish(Event("before"));
    std::vector<std::string> first, second;
    const int one =
        monitor.Subscribe([&](const TTrafficEvent& e) { first.push_back(e.requestType); });
    monitor.Subscribe([&](const TTrafficEvent& e) { second.push_back(e.requestType); });
    monitor.Publish(Event("x"));
    monitor.Unsubscribe(one);
    monitor.Publish(Event("y"));
    EXPECT_EQ(first, (std::vector<std::string>{"x"}));
    EXPECT_EQ(second, (std::vector<std::string>{"x", "y"}));
}

// The kept events "b" and "c" are copied into recent as the subscription starts. So the later "d"
// reaches only the callback, and none of the kept events are delivered again.
TEST(TrafficMonitorTest, SubscribingWithTheRecentEventsMissesNoneAndGivesNoneTwice) {
    const TFixedClock clock(1);
    TTrafficMonitor monitor(clock, 2);
    for (const char* type : {"a", "b", "c"}) {
        monitor.Publish(Event(type));
    }
    std::vector<TTrafficEvent> recent;
    std::vector<std::string> later;
    monitor.Subscribe([&](const TTrafficEvent& e) { later.push_back(e.requestType); }, recent);
    monitor.Publish(Event("d"));
    EXPECT_EQ(Types(recent), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(later, (std::vector<std::string>{"d"}));
}

}  // namespace
