#pragma once

#include "host/net/Connection.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// What the traffic view shows of one exchange; only the handler knows its protocol well enough
// to tell.
struct TExchangeFacts {
    std::string type;
    std::string room;
    std::string result;
    std::string cardNo;
    std::string noReplyReason;  // why no reply went out, when none did
    // The reply as a watcher may see it, when it holds a secret; otherwise the reply itself.
    std::optional<std::string> shownReply;
};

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
    // What the request and the reply sent for it say, after HandleMessage. Never throws.
    virtual TExchangeFacts Facts(const std::string& request, const std::string& reply) const {
        (void)reply;
        TExchangeFacts facts;
        facts.type = RequestType(request);
        return facts;
    }
};

using HandlerFactory = std::function<std::unique_ptr<TMessageHandler>()>;
