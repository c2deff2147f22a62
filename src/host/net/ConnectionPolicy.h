#pragma once

#include "host/net/ClientFilter.h"
#include "host/net/ConnectionDefaults.h"

#include <chrono>
#include <cstddef>

// What keeps idle or unwanted connections from locking the PMS out.
struct TConnectionPolicy {
    // A connection whose request has not arrived whole this long after it was accepted is closed;
    // zero: never.
    std::chrono::seconds idleTimeout{kDefaultIdleTimeoutSeconds};
    // Past this many open connections the oldest one still reading its request is closed.
    size_t maxConnections = kDefaultMaxConnections;
    TClientFilter allowedClients;
};

// How many connections the process's open-file limit leaves room for, its own files aside.
size_t ConnectionsTheDescriptorLimitAllows();
