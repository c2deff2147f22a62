// The door-lock handler fed whole request texts, as the server hands them over, with the real
// driver over the fake encoder and a real Client.db. After each request:
// - no reply: nothing reached the encoder and the store is unchanged;
// - a reply is one DoorResponse of four elements, its code and message one of the pairs the
//   request types answer with;
// - IssueCard: 200 exactly when a card was written, with that card's number; with
//   SaveDoorlockRecord one journal row for a request that reached the encoder, none for one that
//   did not or without it; a card is never written for an empty room, nor, with the requested
//   times on the card, ending before it starts;
// - ReadCard: 200 exactly when the encoder gave a number, the number it gave; EraseCard: 200
//   exactly when a written card was erased; neither touches the store.
//
// Input: one byte of switches, then the bytes received. Switches: bit 0 SaveDoorlockRecord, 1
// UseNativeDoorlockDb, 2 DelayMinutes 30 and DelayMinutes2 60, 3-4 what lies on the encoder (no
// card, a blank one, a written one, one whose number has the top bit of 32 set), 5-7 the erase,
// the write, the read fails.

#include "FakeEncoder.h"
#include "FuzzSupport.h"

#include "doorlock/DoorlockMessageHandler.h"
#include "doorlock/DoorlockRecordManager.h"
#include "host/log/LogFile.h"
#include "host/settings/Option.h"
#include "host/settings/SysOption.h"
#include "host/text/DateTime.h"
#include "lock/AdelV91Doorlock.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <tuple>
#include <utility>

namespace {

constexpr uint32_t kFault = 0xFFFF0042;
constexpr int64_t kMostRows = 2000;

struct TDatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

// What the handler's store looks like from a connection of its own.
struct TStoreState {
    int64_t rows = 0;
    int64_t version = 0;  // changes whenever another connection commits
};

// The process's door-lock service; the log goes nowhere.
class TDoorlockRig {
public:
    TDoorlockRig() {
        std::filesystem::copy_file(DOORLOCK_BIN_DIR "/Client.db", folder_.Path("Client.db"));
        option_.Load();
        Require(driver_.Open() && FakeEncoder().sessionOpen,
                "the driver does not reach the fake encoder");
        store_.Open(folder_.Path("Client.db"));
        sqlite3* db = nullptr;
        sqlite3_open_v2(folder_.Path("Client.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        watcher_.reset(db);
    }

    TDoorlockServices Services() {
        return {settings_, DiscardedLog(), store_, &driver_, FuzzClock()};
    }
    TSysOption& Settings() { return settings_; }

    // Empties the tables once they have grown, so that a long campaign keeps a small store.
    void Prune() {
        if (Number("select count(*) from T_IssueCardRecord") > kMostRows) {
            sqlite3_exec(watcher_.get(), "delete from T_IssueCardRecord; delete from T_Room",
                         nullptr, nullptr, nullptr);
        }
    }

    TStoreState State() {
        return {Number("select count(*) from T_IssueCardRecord"), Number("pragma data_version")};
    }

    // CardNo and IsCopy of the last journal row.
    std::pair<std::string, int64_t> LastRow() {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(
            watcher_.get(),
            "select CardNo, IsCopy from T_IssueCardRecord order by rowid desc limit 1", -1,
            &statement, nullptr);
        std::pair<std::string, int64_t> row;
        if (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            row = {text ? text : "", sqlite3_column_int64(statement, 1)};
        }
        sqlite3_finalize(statement);
        return row;
    }

private:
    int64_t Number(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        Require(sqlite3_prepare_v2(watcher_.get(), sql, -1, &statement, nullptr) == SQLITE_OK &&
                    sqlite3_step(statement) == SQLITE_ROW,
                sqlite3_errmsg(watcher_.get()));
        const int64_t value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        return value;
    }

    TScratchFolder folder_;
    TSysOption settings_{folder_.Path("Option.ini")};
    TOption option_{folder_.Path("Option.ini")};
    TAdelV91Doorlock driver_{option_, DiscardedLog()};
    TDoorlockRecordManager store_{DiscardedLog()};
    std::unique_ptr<sqlite3, TDatabaseCloser> watcher_;
};

void SetUp(TDoorlockRig& rig, uint8_t switches) {
    TSysOption& settings = rig.Settings();
    settings.SaveDoorlockRecord = switches & 1;
    settings.UseNativeDoorlockDb = switches & 2;
    settings.DelayMinutes = switches & 4 ? 30 : 0;
    settings.DelayMinutes2 = switches & 4 ? 60 : 0;

    TFakeEncoder& encoder = FakeEncoder();
    encoder.ClearRun();
    using TCard = TFakeEncoder::TCard;
    static constexpr std::pair<TCard, uint64_t> kCards[] = {{TCard::None, 0},
                                                            {TCard::Blank, 0},
                                                            {TCard::Written, 4242},
                                                            {TCard::Written, 0x1'8000'0001}};
    std::tie(encoder.card, encoder.cardNo) = kCards[switches >> 3 & 3];
    encoder.eraseFault = switches & 0x20 ? kFault : 0;
    encoder.writeFault = switches & 0x40 ? kFault : 0;
    encoder.readFault = switches & 0x80 ? kFault : 0;
}

void CheckIssue(TDoorlockRig& rig, bool ok, const std::string& cardNo, const TStoreState& before) {
    const TFakeEncoder& encoder = FakeEncoder();
    const TSysOption& settings = rig.Settings();
    Require(ok == encoder.wrote,
            "IssueCard answers 200 other than exactly when a card was written");
    Require(cardNo == (ok ? std::to_string(encoder.cardNo) : "0"), "IssueCard's card number");
    Require(encoder.cardCalls <= 2, "IssueCard used the encoder more than to erase and write");
    if (encoder.writeCalled) {
        // Blanks and control characters alone make no room.
        Require(std::any_of(encoder.room.begin(), encoder.room.end(),
                            [](char c) { return static_cast<unsigned char>(c) > ' '; }),
                "a card was written for an empty room");
        // Twelve digits start the text; the end may carry a fifth year digit after a delay.
        const std::string start = encoder.times.substr(0, 12);
        const std::string end = encoder.times.substr(std::min<size_t>(12, encoder.times.size()));
        Require(settings.UseNativeDoorlockDb || end.size() > start.size() || start <= end,
                "a card was written that ends before it starts");
    }
    const int64_t rows = rig.State().rows - before.rows;
    if (!settings.SaveDoorlockRecord) {
        Require(rows == 0, "a journal row without SaveDoorlockRecord");
        return;
    }
    Require(rows == (encoder.cardCalls > 0 ? 1 : 0), "not one journal row for one issue");
    if (rows == 1) {
        const auto [journalledNo, isCopy] = rig.LastRow();
        Require(journalledNo == cardNo, "the journal row's card number is not the reply's");
        Require(!encoder.wrote || isCopy == encoder.copyWritten,
                "the journal row's copy flag is not the card's");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TDoorlockRig rig;
    TFuzzInput input(data, size);
    const std::optional<std::string> request = ServerRequestText(input.Rest());
    if (!request) {
        return -1;
    }
    SetUp(rig, input.Switches());
    rig.Prune();
    const TStoreState before = rig.State();

    TDoorlockMessageHandler handler(rig.Services());
    (void)handler.RequestType(*request);
    const std::optional<std::string> reply = ReplyOf(handler, *request);

    const TFakeEncoder& encoder = FakeEncoder();
    if (!reply) {
        Require(encoder.cardCalls == 0, "the encoder was used for a request that got no reply");
        Require(rig.State().version == before.version,
                "the store changed for a request that got no reply");
        return 0;
    }

    pugi::xml_document document;
    const auto elements = TextElements(ReplyRoot(document, *reply, "DoorResponse"));
    Require(elements && elements->size() == 4 &&
                (*elements)[0] == std::pair<std::string, std::string>{"RequestID", ""} &&
                (*elements)[1].first == "ResultCode" && (*elements)[2].first == "ResultMessage" &&
                (*elements)[3].first == "CardNo",
            "the reply's elements");
    const std::string& code = (*elements)[1].second;
    const std::string& message = (*elements)[2].second;
    const std::string& cardNo = (*elements)[3].second;
    const bool issue = message == "发卡成功" || message == "发卡失败";
    const bool read = message == "读卡成功" || message == "读卡失败";
    const bool erase = message == "注销卡成功 " || message == "注销卡失败 ";
    Require(issue || read || erase, "a result message no request type gives");
    const bool ok = message == "发卡成功" || message == "读卡成功" || message == "注销卡成功 ";
    Require(code == (ok ? "200" : "500"), "the result code does not go with the message");

    if (issue) {
        CheckIssue(rig, ok, cardNo, before);
        return 0;
    }
    Require(encoder.cardCalls == 1, "a read or an erase did not use the encoder once");
    Require(rig.State().version == before.version, "a read or an erase changed the store");
    if (read) {
        Require(ok == encoder.readCard,
                "ReadCard answers 200 other than exactly when a number was read");
        const int64_t number = static_cast<int32_t>(static_cast<uint32_t>(encoder.cardNo));
        Require(cardNo == (ok ? std::to_string(number) : "0"), "ReadCard's card number");
    } else {
        Require(ok == encoder.erasedWritten,
                "EraseCard answers 200 other than exactly when a card was erased");
        Require(cardNo == "0", "EraseCard's card number");
    }
    return 0;
}
