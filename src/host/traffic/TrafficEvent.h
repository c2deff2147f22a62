#pragma once

#include "host/text/DateTime.h"

#include <chrono>
#include <string>

// One request as the operator's traffic view shows it: what came from which client over which
// protocol, and how it ended.
struct TTrafficEvent {
    TDateTime time = 0;  // when it was published; the monitor stamps it
    std::string client;  // address:port
    std::string protocol;
    std::string requestType;  // empty when it could not be told
    std::string room;
    std::string result;  // the reply's result code; empty when no reply went out
    std::string cardNo;
    std::chrono::milliseconds taken{0};  // from the whole request to the reply
    std::string dropReason;              // why it was refused, dropped or got no reply
    std::string request;                 // the texts, as the log shows them
    std::string reply;
};
