/*
 * Frames a reply as its text followed by one NUL byte.
 */
#include "host/net/Connection.h"

#include <string>

void SendReplyText(TConnection& connection, std::string_view replyText) {
    std::string frame(replyText);
    frame += '\0';
    connection.Write(frame);
}
