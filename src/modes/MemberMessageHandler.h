#pragma once

#include "host/log/LogFile.h"
#include "host/net/MessageHandler.h"
#include "modes/BaseMember.h"

#include <string>

class TXmlNode;

// The reply record of one member-card request; all texts.
struct TMemberResponse {
    std::string RequestID;
    std::string ResultCode;
    std::string ResultMessage;
    std::string CardNo;
    std::string Password;
    std::string ExpireDate;
    std::string GuestName;
    std::string Score;
};

// Keeps ASCII letters and digits only: every other character, multi-byte ones whole, goes.
std::string FilterCardNo(const std::string& cardNo);

// Carries out one member-card request (WriteMemberCard, ReadMemberCard) through the installed
// member-card provider and answers with a member DoorResponse. A request that does not parse, has
// an unknown type, lacks a child or has a read flag that is no whole number gets no reply, and the
// log says why in one line (RequestRefusal.h).
class TMemberMessageHandler final : public TMessageHandler {
public:
    // provider may be null: every card operation then fails.
    TMemberMessageHandler(TLogFile& log, TBaseMember* provider);

    void HandleMessage(TConnection& connection, const std::string& request) override;
    std::string RequestType(const std::string& request) const override;
    // The reply is shown with its Password's text as "***": a watcher sees no card's password.
    TExchangeFacts Facts(const std::string& request, const std::string& reply) const override;

    bool WriteMemberCard(const TXmlNode& root);
    bool ReadMemberCard(bool readFlag, std::string& cardNo, std::string& password,
                        std::string& expireDate, std::string& guestName, std::string& score,
                        int32_t channel);
    void SendResponse(TConnection& connection, const TMemberResponse& response);

    // The reply text: eight elements in order, Password last; texts XML-escaped (XmlElement).
    static std::string ResponseToXml(const TMemberResponse& response);

private:
    // Carries out a parsed request by its operation; an unknown one is logged and gets no reply.
    // Throws TRequestRefused for a request that lacks a child or has a bad read flag.
    void Serve(TConnection& connection, const TXmlNode& root, const std::string& operation);

    TLogFile& log_;
    TBaseMember* provider_;
    std::string noReply_;  // why the request got no reply, when it got none
};
