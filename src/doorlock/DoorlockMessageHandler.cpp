#include "doorlock/DoorlockMessageHandler.h"

#include "doorlock/GuestCardIssue.h"
#include "host/DateTime.h"
#include "host/ReplyText.h"
#include "host/TextTrim.h"

#include <charconv>
#include <strings.h>

std::string DoorResponseToXml(const TResponse& response) {
    return "<DoorResponse>" + XmlElement("RequestID", response.RequestID) +
           XmlElement("ResultCode", response.ResultCode) + XmlElement("ResultMessage", response.ResultMessage) +
           XmlElement("CardNo", std::to_string(response.CardNo)) + "</DoorResponse>";
}

bool ReadCopyFlag(const std::string& text) {
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (!text.empty() && error == std::errc() && end == text.data() + text.size()) {
        return number != 0;
    }
    return strcasecmp(text.c_str(), "true") == 0;
}

TDoorlockMessageHandler::TDoorlockMessageHandler(const TDoorlockServices& services) : services_(services) {}

void TDoorlockMessageHandler::HandleMessage(TConnection& connection, const std::string& request) {
    TLogFile& log = services_.log;
    log.WriteLog("收到消息: \r\n" + request);

    TXmlDocument document;
    TResponse response;
    document.LoadFromText(request);
    const TXmlNode root = document.Root();
    const std::string type = TrimBlanksAndControls(root.Attribute("type"));
    log.WriteLog("执行操作->");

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
    }
    log.WriteLog("完成一次操作");
}

bool TDoorlockMessageHandler::DoIssueCard(const TXmlNode& root, int64_t& cardNo) {
    // Every field and both dates are read before anything reaches the encoder or the store.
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
    card.checkIn = AddMinutes(ParseDateTime(texts[6] + " " + texts[7]), -settings.DelayMinutes);
    card.checkOut = AddMinutes(ParseDateTime(texts[8] + " " + texts[9]), settings.DelayMinutes2);
    card.isCopy = ReadCopyFlag(texts[10]);
    return IssueGuestCard(services_, card, cardNo);
}

bool TDoorlockMessageHandler::DoReadCard(int64_t& cardNo) {
    return services_.driver && services_.driver->ReadCard(cardNo);
}

bool TDoorlockMessageHandler::DoEraseCard() { return services_.driver && services_.driver->EraseCard(); }

void TDoorlockMessageHandler::SendResponse(TConnection& connection, const TResponse& response) {
    SendReplyText(connection, DoorResponseToXml(response));
}
