#pragma once

#include "host/Connection.h"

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
};

using HandlerFactory = std::function<std::unique_ptr<TMessageHandler>()>;
