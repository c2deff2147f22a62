#pragma once

#include "host/net/ClientFilter.h"

#include <chrono>
#include <cstddef>

// What keeps idle or unwanted connections from locking the PMS out.
struct TConnectionPolicy {
    // A PMS sends one request per connection, one or a few at a time: this is far beyond what it
    // needs, yet leaves the default open-file limit (1024) ample room, and at about 18 KB for a
    // connection holding a partial request, costs under 4 MB.
    static constexpr size_t kDefaultMaxConnections = 200;

    // A connection whose request has not arrived whole this long after it was accepted is closed;
    // zero: never.
    std::chrono::seconds idleTimeout{60};
    // Past this many open connections the oldest one still reading its request is closed.
    size_t maxConnections = kDefaultMaxConnections;
    TClientFilter allowedClients;
};

// How many connections the process's open-file limit leaves room for, its own files aside.
size_t ConnectionsTheDescriptorLimitAllows();
