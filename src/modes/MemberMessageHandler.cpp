/*
 * Answers member-card requests that arrive as XML by calling the installed member-card provider
 * and replying with a DoorResponse. HandleMessage hands the text to ServeRequest, which parses it
 * and calls Serve with the root and the operation. A refusal thrown while serving comes back as a
 * one-line reason, which is logged and kept in noReply_. Serve checks the child count, gathers the
 * arguments, asks the provider through WriteMemberCard or ReadMemberCard, and sends the XML built
 * by ResponseToXml. Facts later reads the stored reason and the reply text to describe the
 * exchange, with the password hidden.
 */
#include "modes/MemberMessageHandler.h"

#include "host/text/TextTrim.h"
#include "host/text/WholeNumber.h"
#include "host/xml/RequestRefusal.h"
#include "host/xml/XmlElement.h"
#include "host/xml/XmlReader.h"

namespace {

// The channel a request names at this position: -1 when the child is absent or no whole number.
int32_t ChannelAt(const TXmlNode& root, int position) {
    const TXmlNode child = root.Child(position);
    // For example, the child text "11" gives 11, while "x" or a missing child gives -1.
    return child.Exists() ? child.IntegerOr(-1) : -1;
}

// The read flag of a ReadMemberCard request: yes when child 1 holds the whole number 1. Throws
// TRequestRefused, showing the text, when it holds no whole number.
bool ReadFlagOf(const TXmlNode& root) {
    const std::string text = root.Child(1).Text();
    const auto flag = ParseWholeNumber(text);
    if (!flag) {
        throw TRequestRefused("ReadMemberCard 请求的读卡标志 '" +
                              LoggableText(text, kMaxLoggedRequestText) + "' 不是整数");
    }
    // Any other whole number, such as 0 or 2, means no.
    return *flag == 1;
}

}  // namespace

std::string FilterCardNo(const std::string& cardNo) {
    std::string filtered;
    // Works byte by byte: every byte of a GBK or UTF-8 multi-byte character lies outside these
    // ASCII ranges, so the whole character is dropped; "A-12 号" becomes "A12".
    for (char c : cardNo) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            filtered += c;
        }
    }
    return filtered;
}

TMemberMessageHandler::TMemberMessageHandler(TLogFile& log, TBaseMember* provider)
    : log_(log), provider_(provider) {}

void TMemberMessageHandler::HandleMessage(TConnection& connection, const std::string& request) {
    log_.WriteLog("收到消息: \r\n" + request);
    // A request that ends without a reply says why in one line.
    const auto noReply =
        ServeRequest(request, [&](const TXmlNode& root, const std::string& operation) {
            Serve(connection, root, operation);
        });
    if (noReply) {
        log_.WriteLog(*noReply);
        noReply_ = *noReply;
    }
}

void TMemberMessageHandler::Serve(TConnection& connection, const TXmlNode& root,
                                  const std::string& operation) {
    TMemberResponse response;
    if (operation == "WriteMemberCard") {
        RequireChildren(root, 5, operation);
        // The card number is echoed from the request whether the write succeeds or not.
        const std::string cardNo = root.Child(1).Text();
        const bool ok = WriteMemberCard(root);
        response.ResultCode = ok ? "200" : "500";
        response.ResultMessage = ok ? "写卡成功" : "写卡失败";
        response.CardNo = cardNo;
        log_.WriteLog((ok ? "写卡成功,卡号为:" : "写卡失败,卡号为:") + cardNo);
        SendResponse(connection, response);
    } else if (operation == "ReadMemberCard") {
        RequireChildren(root, 2, operation);
        // Throws before the provider is asked, so a bad flag gets no reply at all.
        const bool readFlag = ReadFlagOf(root);
        // Only two children are required, so the channel child may be absent and then gives -1.
        const int32_t channel = ChannelAt(root, 2);
        std::string cardNo, password, expireDate, guestName, score;
        if (ReadMemberCard(readFlag, cardNo, password, expireDate, guestName, score, channel)) {
            response = {"",       "200",      "读卡成功", FilterCardNo(cardNo),
                        password, expireDate, guestName,  score};
            log_.WriteLog("读卡成功，卡号为：" + response.CardNo);
        } else {
            response.ResultCode = "500";
            response.ResultMessage = "读卡失败";  // whatever the provider left is discarded
            log_.WriteLog("读卡失败");
        }
        SendResponse(connection, response);
    } else {
        // Kept for Facts as well as written to the log.
        noReply_ = NoReplyLine(UnknownTypeReason(operation));
        log_.WriteLog(noReply_);
    }
}

bool TMemberMessageHandler::WriteMemberCard(const TXmlNode& root) {
    // All five children are taken before the provider is asked, installed or not.
    std::string texts[5];
    for (int position = 0; position < 5; ++position) {
        texts[position] = root.Child(position).Text();
    }
    // The channel comes from the child at position 5, -1 when it is absent or no whole number;
    // only children 1 to 4 reach the provider.
    const int32_t channel = ChannelAt(root, 5);
    // With no provider the write fails without any call.
    return provider_ && provider_->WriteCard(texts[1], texts[2], texts[3], texts[4], channel);
}

bool TMemberMessageHandler::ReadMemberCard(bool readFlag, std::string& cardNo,
                                           std::string& password, std::string& expireDate,
                                           std::string& guestName, std::string& score,
                                           int32_t channel) {
    return provider_ &&
           provider_->ReadCard(readFlag, cardNo, password, expireDate, guestName, score, channel);
}

void TMemberMessageHandler::SendResponse(TConnection& connection, const TMemberResponse& response) {
    SendReplyText(connection, ResponseToXml(response));
}

TExchangeFacts TMemberMessageHandler::Facts(const std::string& request,
                                            const std::string& reply) const {
    TExchangeFacts facts;
    facts.type = RequestType(request);
    facts.noReplyReason = noReply_;
    // A request that got no reply is described by its type and reason only.
    if (reply.empty()) {
        return facts;
    }
    // Positions follow ResponseToXml's order: position 1 is ResultCode and position 3 is CardNo.
    facts.result = ReplyChildText(reply, 1);
    facts.cardNo = ReplyChildText(reply, 3);
    const std::string open = "<Password>", close = "</Password>";
    const size_t start = reply.find(open);
    // The closing tag is searched for only after the opening one; if either is missing, the reply
    // is shown unchanged. For example, "<Password>1234</Password>" is shown as
    // "<Password>***</Password>".
    const size_t end = start == std::string::npos ? start : reply.find(close, start);
    facts.shownReply = end == std::string::npos
                           ? reply
                           : reply.substr(0, start + open.size()) + "***" + reply.substr(end);
    return facts;
}

std::string TMemberMessageHandler::ResponseToXml(const TMemberResponse& r) {
    // RequestID is always empty in the replies Serve builds.
    return "<DoorResponse>" + XmlElement("RequestID", r.RequestID) +
           XmlElement("ResultCode", r.ResultCode) + XmlElement("ResultMessage", r.ResultMessage) +
           XmlElement("CardNo", r.CardNo) + XmlElement("ExpireDate", r.ExpireDate) +
           XmlElement("GuestName", r.GuestName) + XmlElement("Score", r.Score) +
           XmlElement("Password", r.Password) + "</DoorResponse>";
}

std::string TMemberMessageHandler::RequestType(const std::string& request) const {
    return RequestTypeOf(request);
}
