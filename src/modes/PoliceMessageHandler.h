#pragma once

#include "host/log/LogFile.h"
#include "host/net/MessageHandler.h"
#include "modes/BasePolice.h"

#include <string>

class TXmlNode;

// The Guest text of one record: twelve elements, IdCardTypeID always 11, SalutationID = GenderID +
// 1; no escaping. Throws std::invalid_argument when GenderID is no whole number.
std::string GuestToXml(const TGuestInfo& guest);

// The reply for a guest, or "<PoliceResponse></PoliceResponse>" when there is none.
std::string PoliceResponseText(const TGuestInfo* guest);

// Answers every request, whatever it holds, with the provider's current guest. A guest whose
// GenderID is no whole number, or a provider that fails, gets no reply, and the log says why in
// one line (RequestRefusal.h).
class TPoliceMessageHandler final : public TMessageHandler {
public:
    // provider may be null: the request is logged, with a line saying no guest data source is
    // installed, and closed without a reply.
    TPoliceMessageHandler(TLogFile& log, TBasePolice* provider);

    void HandleMessage(TConnection& connection, const std::string& request) override;
    std::string RequestType(const std::string& request) const override;
    void SendResponse(TConnection& connection, const TGuestInfo* guest);

private:
    TLogFile& log_;
    TBasePolice* provider_;
};
