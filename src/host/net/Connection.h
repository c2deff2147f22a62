#pragma once

#include <string_view>

// One PMS connection as a handler sees it: somewhere to send the reply.
class TConnection {
public:
    virtual ~TConnection() = default;
    // Queues bytes for the peer; a failed send is dropped, never reported.
    virtual void Write(std::string_view bytes) = 0;
};

// Sends the reply text (UTF-8) and exactly one 0x00 after it.
void SendReplyText(TConnection& connection, std::string_view replyText);
