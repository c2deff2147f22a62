/*
 * Answers each police request with the provider's current guest as a PoliceResponse, or with
 * nothing at all. HandleMessage checks for a provider, fetches the guest and rejects a GenderID
 * that is no whole number before any text is built. It then passes the guest to SendResponse,
 * which builds the text through PoliceResponseText and GuestToXml. An exception from the provider
 * or from building the reply is logged as a one-line reason, and no reply is sent.
 */
#include "modes/PoliceMessageHandler.h"

#include "host/text/TextTrim.h"
#include "host/text/WholeNumber.h"
#include "host/xml/RequestRefusal.h"
#include "host/xml/XmlElement.h"
#include "host/xml/XmlReader.h"

#include <stdexcept>

std::string GuestToXml(const TGuestInfo& g) {
    const auto gender = ParseWholeNumber(g.GenderID);
    if (!gender) {
        throw std::invalid_argument("'" + g.GenderID + "' is not a valid integer value");
    }
    // Widened to 64 bits before 1 is added; GenderID 1 gives SalutationID 2.
    const int64_t salutation = static_cast<int64_t>(*gender) + 1;
    return "<Guest>" + XmlElement("RoomNo", g.RoomNo) + XmlElement("EnterTime", g.EnterTime) +
           "<IdCardTypeID>11</IdCardTypeID>" + XmlElement("IdCardNo", g.IdCardNo) +
           XmlElement("Name", g.Name) + XmlElement("Nationality", g.Nationality) +
           XmlElement("GenderID", g.GenderID) +
           XmlElement("SalutationID", std::to_string(salutation)) +
           XmlElement("CountryCode", g.CountryCode) + XmlElement("ProvinceCode", g.ProvinceCode) +
           XmlElement("Address", g.Address) + XmlElement("Birthday", g.Birthday) + "</Guest>";
}

std::string PoliceResponseText(const TGuestInfo* guest) {
    // A null guest gives an empty response element, which is still a reply.
    return "<PoliceResponse>" + (guest ? GuestToXml(*guest) : std::string()) + "</PoliceResponse>";
}

TPoliceMessageHandler::TPoliceMessageHandler(TLogFile& log, TBasePolice* provider)
    : log_(log), provider_(provider) {}

void TPoliceMessageHandler::HandleMessage(TConnection& connection, const std::string& request) {
    log_.WriteLog("收到消息: \r\n" + request);
    if (!provider_) {
        // "No current guest" would pass a missing data source off as a normal answer.
        log_.WriteLog("未安装客人数据来源, 不作应答");
        return;
    }
    // A query that ends without a reply says why in one line.
    try {
        const TGuestInfo* guest = provider_->GetCurrentGuest();
        // Checked here so a bad GenderID is logged with its own reason instead of reaching
        // GuestToXml's throw; a null guest passes and gets the empty response.
        if (guest && !ParseWholeNumber(guest->GenderID)) {
            log_.WriteLog(NoReplyLine("客人数据的 GenderID '" +
                                      LoggableText(guest->GenderID, kMaxLoggedRequestText) +
                                      "' 不是整数"));
            return;
        }
        SendResponse(connection, guest);
    } catch (const std::exception& error) {
        // The reason carries the exception's text; anything that is not a std::exception is logged
        // with "?".
        log_.WriteLog(NoReplyLine(ErrorReason("", error.what())));
    } catch (...) {
        log_.WriteLog(NoReplyLine(ErrorReason("", "?")));
    }
}

void TPoliceMessageHandler::SendResponse(TConnection& connection, const TGuestInfo* guest) {
    const std::string reply = PoliceResponseText(guest);
    log_.WriteLog("返回结果: \r\n" + reply);
    SendReplyText(connection, reply);
}

std::string TPoliceMessageHandler::RequestType(const std::string& request) const {
    return RequestTypeOf(request);
}
