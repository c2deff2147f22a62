#pragma once

#include "host/net/Connection.h"

#include <functional>
#include <memory>
#include <string>

// Carries out one request. A fresh handler serves each connection and is released afterwards.
class TMessageHandler {
public:
    virtual ~TMessageHandler() = default;
    // May send one reply through SendReplyText; an exception ends the connection without any
    // further reply.
    virtual void HandleMessage(TConnection& connection, const std::string& request) = 0;
    // What kind of request the text is, for a log line about a request that was never carried
    // out; empty when that cannot be told. Never throws.
    virtual std::string RequestType(const std::string& request) const {
        (void)request;
        return {};
    }
};

using HandlerFactory = std::function<std::unique_ptr<TMessageHandler>()>;
