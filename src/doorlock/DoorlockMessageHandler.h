#pragma once

#include "doorlock/DoorlockServices.h"
#include "host/net/MessageHandler.h"

#include <cstdint>
#include <string>

class TXmlNode;

// The reply record of one door-lock request.
struct TDoorlockResponse {
    std::string RequestID;  // always empty
    std::string ResultCode;
    std::string ResultMessage;
    int64_t CardNo = 0;
};

// The reply text: fixed pieces and the values joined, no declaration, no line breaks.
std::string DoorResponseToXml(const TDoorlockResponse& response);

// "1", "true", "TRUE" and any non-zero number (blanks around it and a sign allowed: " +1") read as
// true; "0", "False", "no", "nan" and the empty text as false.
bool ReadCopyFlag(const std::string& text);

// Carries out one door-lock request (IssueCard, ReadCard, EraseCard) and answers with a
// DoorResponse. A request that does not parse, has an unknown type, lacks a field or holds a bad
// date gets no reply, and the log says why in one line (RequestRefusal.h). An IssueCard for an
// empty room, or whose check-out is not after its check-in, is answered as a failed issue without
// reaching the encoder.
class TDoorlockMessageHandler final : public TMessageHandler {
public:
    explicit TDoorlockMessageHandler(const TDoorlockServices& services);

    void HandleMessage(TConnection& connection, const std::string& request) override;
    std::string RequestType(const std::string& request) const override;
    // The room of an IssueCard is its building, floor and room codes run together.
    TExchangeFacts Facts(const std::string& request, const std::string& reply) const override;

    // Throws TRequestRefused when the root has fewer than eleven child nodes or a date does not
    // parse; nothing has then reached the encoder or the store.
    bool DoIssueCard(const TXmlNode& root, int64_t& cardNo);
    bool DoReadCard(int64_t& cardNo);
    bool DoEraseCard();
    void SendResponse(TConnection& connection, const TDoorlockResponse& response);

private:
    // Carries out a parsed request by its type; an unknown type is logged and gets no reply.
    // Throws TRequestRefused for an IssueCard that lacks a field or holds a bad date.
    void Serve(TConnection& connection, const TXmlNode& root, const std::string& type);

    TDoorlockServices services_;
    std::string noReply_;  // why the request got no reply, when it got none
    std::string servedType_;
    std::string servedRoom_;  // of an IssueCard: building, floor and room codes
};
