#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The PMS side of the benchmarks: blocking loopback clients, one request per connection.

// Sends the request and its NUL on a fresh connection; everything the server sent back, empty
// when the connection failed.
std::string Exchange(uint16_t port, const std::string& request);

// Requests per second of clients threads, each sending request after request for the given
// seconds; a reply counts when it holds expected. Failures are counted apart.
struct LoadResult {
    double perSecond = 0;
    long failed = 0;
};
LoadResult RunLoad(uint16_t port, int clients, double seconds, const std::string& request,
                   const std::string& expected);

// The same load on two servers, taking turns rounds times so that both see the same machine;
// the median rate of each.
struct Comparison {
    double baseline = 0;
    double measured = 0;
    long failed = 0;
    double Ratio() const { return baseline > 0 ? measured / baseline : 0; }
};
Comparison CompareLoad(uint16_t baselinePort, uint16_t measuredPort, int clients, double seconds,
                       int rounds, const std::string& request, const std::string& expected);
