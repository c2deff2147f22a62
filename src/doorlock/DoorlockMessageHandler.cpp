#include "doorlock/DoorlockMessageHandler.h"

#include "doorlock/GuestCardIssue.h"
#include "host/text/DateTime.h"
#include "host/text/TextTrim.h"
#include "host/xml/RequestRefusal.h"
#include "host/xml/XmlElement.h"
#include "host/xml/XmlReader.h"

#include <strings.h>
#include <cctype>
#include <charconv>
#include <optional>
#include <stdexcept>
#include <string_view>

std::string DoorResponseToXml(const TDoorlockResponse& response) {
    return "<DoorResponse>" + XmlElement("RequestID", response.RequestID) +
           XmlElement("ResultCode", response.ResultCode) +
           XmlElement("ResultMessage", response.ResultMessage) +
           XmlElement("CardNo", std::to_string(response.CardNo)) + "</DoorResponse>";
}

namespace {

// Whether the text is a non-zero decimal number: blanks around it and one sign allowed; "nan"
// and "inf" are words, not numbers. Nothing when it is no number at all.
std::optional<bool> ReadNonZeroNumber(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        text.remove_prefix(1);  // a sign cannot make zero non-zero
    }
    if (text.empty() ||
        !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.')) {
        return std::nullopt;
    }
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (end != text.data() + text.size()) {
        return std::nullopt;
    }
    // Too large or too small for a double is still a number, and not zero.
    return error == std::errc::result_out_of_range || number != 0;
}

// A requested check-in or check-out: the date text, one blank, the time text. Throws
// TRequestRefused naming the time and showing the text when it is no date and time.
TDateTime RequestedTime(const std::string& date, const std::string& time, const char* which) {
    const std::string text = date + " " + time;
    try {
        return ParseDateTime(text);
    } catch (const std::invalid_argument&) {
        throw TRequestRefused("IssueCard 请求的" + std::string(which) + " '" +
                              LoggableText(text, kMaxLoggedRequestText) +
                              "' 无效 (应为 yyyy-MM-dd hh:mm[:ss])");
    }
}

}  // namespace

bool ReadCopyFlag(const std::string& text) {
    if (const std::optional<bool> nonZero = ReadNonZeroNumber(text)) {
        return *nonZero;
    }
    return strcasecmp(text.c_str(), "true") == 0;
}

TDoorlockMessageHandler::TDoorlockMessageHandler(const TDoorlockServices& services)
    : services_(services) {}

void TDoorlockMessageHandler::HandleMessage(TConnection& connection, const std::string& request) {
    TLogFile& log = services_.log;
    log.WriteLog("收到消息: \r\n" + request);
    // A request that ends without a reply says why in one line.
    const auto noReply = ServeRequest(request, [&](const TXmlNode& root, const std::string& type) {
        Serve(connection, root, type);
    });
    if (noReply) {
        log.WriteLog(*noReply);
        noReply_ = *noReply;
    }
}

void TDoorlockMessageHandler::Serve(TConnection& connection, const TXmlNode& root,
                                    const std::string& type) {
    TLogFile& log = services_.log;
    TDoorlockResponse response;
    log.WriteLog("执行操作->");
    servedType_ = type;
    if (type == "IssueCard") {
        for (int position = 2; position <= 4 && root.Child(position).Exists(); ++position) {
            servedRoom_ += root.Child(position).Text();
        }
    }

    if (type == "IssueCard") {
        int64_t cardNo = 0;
        const bool ok = DoIssueCard(root, cardNo);
        response.ResultCode = ok ? "200" : "500";
        response.ResultMessage = ok ? "发卡成功" : "发卡失败";
        response.CardNo = cardNo;
        log.WriteLog("房间(" + root.Child(4).Text() + (ok ? ")发卡成功" : ")发卡失败"));
        SendResponse(connection, response);
    } else if (type == "ReadCard") {
        int64_t cardNo = 0;
        if (DoReadCard(cardNo)) {
            response = {"", "200", "读卡成功", cardNo};
            log.WriteLog("读卡成功，卡号为：" + std::to_string(cardNo));
        } else {
            response = {"", "500", "读卡失败", 0};
            log.WriteLog("读卡失败");
        }
        SendResponse(connection, response);
    } else if (type == "EraseCard") {
        const bool ok = DoEraseCard();
        response = {"", ok ? "200" : "500", ok ? "注销卡成功 " : "注销卡失败 ", 0};
        log.WriteLog(ok ? "注销卡成功" : "注销卡失败");
        SendResponse(connection, response);
    } else {
        noReply_ = NoReplyLine(UnknownTypeReason(type));
        log.WriteLog(noReply_);
    }
    log.WriteLog("完成一次操作");
}

bool TDoorlockMessageHandler::DoIssueCard(const TXmlNode& root, int64_t& cardNo) {
    // Every field and both dates are read before anything reaches the encoder or the store.
    RequireChildren(root, 11, "IssueCard");
    std::string texts[11];
    for (int position = 1; position <= 10; ++position) {
        texts[position] = root.Child(position).Text();
    }
    const TSysOption& settings = services_.sysOption;
    TGuestCard card;
    card.registerId = texts[1];
    card.buildingCode = texts[2];
    card.floorCode = texts[3];
    card.roomNo = texts[4];
    card.guestName = texts[5];
    const TDateTime requestedIn = RequestedTime(texts[6], texts[7], "入住时间");
    const TDateTime requestedOut = RequestedTime(texts[8], texts[9], "离店时间");
    card.checkIn = AddMinutes(requestedIn, -settings.DelayMinutes);
    card.checkOut = AddMinutes(requestedOut, settings.DelayMinutes2);
    card.isCopy = ReadCopyFlag(texts[10]);
    // A card for no room, or one that expires before it opens, would be a written card that
    // opens nothing: refuse it before the encoder.
    if (TrimBlanksAndControls(card.roomNo).empty()) {
        services_.log.WriteLog("发卡请求的房号为空, 未写卡");
        cardNo = 0;
        return false;
    }
    if (!IsBefore(requestedIn, requestedOut)) {
        services_.log.WriteLog("发卡请求的离店时间(" + FormatDateTime(requestedOut) +
                               ")不晚于入住时间(" + FormatDateTime(requestedIn) + "), 未写卡");
        cardNo = 0;
        return false;
    }
    return IssueGuestCard(services_, card, cardNo);
}

bool TDoorlockMessageHandler::DoReadCard(int64_t& cardNo) {
    return services_.driver && services_.driver->ReadCard(cardNo);
}

bool TDoorlockMessageHandler::DoEraseCard() {
    return services_.driver && services_.driver->EraseCard();
}

void TDoorlockMessageHandler::SendResponse(TConnection& connection,
                                           const TDoorlockResponse& response) {
    SendReplyText(connection, DoorResponseToXml(response));
}

std::string TDoorlockMessageHandler::RequestType(const std::string& request) const {
    return RequestTypeOf(request);
}

TExchangeFacts TDoorlockMessageHandler::Facts(const std::string& request,
                                              const std::string& reply) const {
    TExchangeFacts facts;
    // A request that did not parse was never served; its type is what can be read of it.
    facts.type = servedType_.empty() ? RequestTypeOf(request) : servedType_;
    facts.room = servedRoom_;
    facts.noReplyReason = noReply_;
    if (!reply.empty()) {
        facts.result = ReplyChildText(reply, 1);
        facts.cardNo = ReplyChildText(reply, 3);
    }
    return facts;
}
