/*
 * Drives the Adel V9.1 encoder through the vendor library's C functions. Each operation becomes a
 * library call, a log line and a stored result code. Open starts the library session and records
 * when it was tried and how it went. IssueCard, ReadCard and EraseCard first call
 * ReopenIfOpenFailed, so the next card operation retries a failed open once the interval has
 * passed. Every card operation stores the library's code in lastCode_ for LastCode, and logs a
 * failure with that code as eight hexadecimal digits.
 */
#include "lock/AdelV91Doorlock.h"

#include "host/text/CodePage.h"
#include "lock/LockDll.h"

#include <cstdio>

std::string LockCodeText(uint32_t code) {
    // Holds eight digits and the terminating NUL; for example, 255 becomes "000000FF".
    char text[9];
    std::snprintf(text, sizeof text, "%08X", code);
    return text;
}

TAdelV91Doorlock::TAdelV91Doorlock(const TOption& option, TLogFile& log,
                                   std::function<void()> showOptionsDialog,
                                   std::chrono::steady_clock::duration reopenInterval)
    : option_(option),
      log_(log),
      showOptionsDialog_(std::move(showOptionsDialog)),
      reopenInterval_(reopenInterval) {}

void TAdelV91Doorlock::ReopenIfOpenFailed() {
    // Only a failed open is retried: a session never opened, or one closed by Close, is left
    // alone. With a 10-second interval, a failure at 0 s is not retried by an operation at 5 s,
    // but is retried by one at 12 s.
    if (session_ == TSession::OpenFailed &&
        std::chrono::steady_clock::now() - lastOpen_ >= reopenInterval_) {
        log_.WriteLog("编码器会话未打开, 重新初始化");
        Open();
    }
}

void TAdelV91Doorlock::ShowOptions() {
    if (showOptionsDialog_) {
        showOptionsDialog_();
    }
}

bool TAdelV91Doorlock::Open() {
    // The library takes GBK text, so the UTF-8 server name is converted first.
    const std::string server = Utf8ToGbk(option_.Server);
    const uint32_t code =
        StartSession_v2(option_.SoftwareCode(), option_.VersionCode(), server.c_str(), "Sys");
    // Stamped on success and failure alike, so the reopen interval counts from the last attempt.
    lastOpen_ = std::chrono::steady_clock::now();
    if (code != 0) {
        session_ = TSession::OpenFailed;
        log_.WriteLog("初始化失败: " + option_.PortName + " " + LockCodeText(code));
        return false;
    }
    session_ = TSession::Open;
    log_.WriteLog("初始化成功: " + option_.PortName);
    Beep();
    return true;
}

// The encoder gets no beep command; Open and the card operations still call this after each
// success.
void TAdelV91Doorlock::Beep() {}

bool TAdelV91Doorlock::Close() {
    // The state changes before the library is told, and EndSession's code is ignored, so Close
    // reports true whatever the library answers.
    session_ = TSession::Closed;
    EndSession();
    return true;
}

bool TAdelV91Doorlock::IssueCard(const std::string&, const std::string&, const std::string&,
                                 const std::string& roomNo, const std::string& guestName,
                                 TDateTime startTime, TDateTime, TDateTime endTime, TDateTime,
                                 bool isCopy, int64_t& cardNo) {
    ReopenIfOpenFailed();
    const int32_t port = option_.PortIndex();
    const uint32_t erased = EraseKeyCard(port, 0);
    // A blank card counts as success here, so LastCode reads 0 unless the write below replaces it.
    lastCode_ = erased == kLockBlankCard ? 0 : erased;
    // A blank card has nothing to erase: that is no reason to stop.
    if (erased != 0 && erased != kLockBlankCard) {
        log_.WriteLog("销卡失败" + LockCodeText(erased));
        return false;
    }

    // Start and end times are joined into one text, start first; the second start and end times,
    // like the register, building and floor codes, are not passed to the library.
    const std::string times = FormatLockTime(startTime) + FormatLockTime(endTime);
    const std::string room = Utf8ToGbk(roomNo);
    const std::string guest = Utf8ToGbk(guestName);
    const std::string gate = Utf8ToGbk(option_.CommonGate);
    // An empty common gate, judged on the UTF-8 setting, goes to the library as a null pointer
    // rather than an empty text.
    const char* gateArgument = option_.CommonGate.empty() ? nullptr : gate.c_str();

    // NewKey and DupKey share one signature, so one call serves both; the library writes the
    // card's number into cardNo.
    const auto write = isCopy ? DupKey : NewKey;
    const uint32_t code =
        write(port, room.c_str(), gateArgument, times.c_str(), guest.c_str(), 0, 0, 1, &cardNo);
    lastCode_ = code;
    if (code != 0) {
        log_.WriteLog("发卡失败" + LockCodeText(code));
        return false;
    }
    Beep();
    log_.WriteLog("发卡成功,卡号为:" + std::to_string(cardNo));
    return true;
}

bool TAdelV91Doorlock::ReadCard(int64_t& cardNo) {
    // The texts and the two other numbers are provided for the library but never read.
    ReopenIfOpenFailed();
    char texts[5][128];
    int32_t number = 0, value2 = 0, value3 = 0;
    const uint32_t code = ReadKeyCard(option_.PortIndex(), texts[0], texts[1], texts[2], texts[3],
                                      texts[4], &number, &value2, &value3);
    lastCode_ = code;
    if (code != 0) {
        log_.WriteLog("读卡失败" + LockCodeText(code));
        return false;
    }
    Beep();
    cardNo = number;  // widened with its sign: 0xFFFFFFFF reads as -1
    log_.WriteLog("读卡成功,卡号为:" + std::to_string(cardNo));
    return true;
}

bool TAdelV91Doorlock::EraseCard() {
    ReopenIfOpenFailed();
    const uint32_t code = EraseKeyCard(option_.PortIndex(), 0);
    lastCode_ = code;
    if (code != 0) {
        log_.WriteLog("销卡失败" + LockCodeText(code));
        return false;
    }
    Beep();
    log_.WriteLog("销卡成功");
    return true;
}
