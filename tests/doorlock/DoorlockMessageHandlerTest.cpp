/*
 * Drives the door-lock message handler through the service fixture. Each test starts the service
 * with [DoorlockOption] lines, sends XML requests, and checks the reply, the service log, the
 * simulated encoder's journal and, where records are kept, the record store. A request that cannot
 * be served must get no reply and no encoder call, and its log must say why in one line. An issue
 * request that fails validation is refused before the encoder with a 500 reply. The last two tests
 * build the handler by hand, without the fixture, to check the replies with no encoder and the
 * reply XML layout.
 */
#include "doorlock/DoorlockMessageHandler.h"

#include "support/ServiceFixture.h"

namespace {

using Lines = std::vector<std::string>;

// Empty: start-up, sending, the log and journal readers and the store queries all come from
// support/ServiceFixture.h.
class DoorlockMessageHandlerTest : public ServiceFixture {};

TEST_F(DoorlockMessageHandlerTest, IssueCardAppliesBothDelaysAndAnswers) {
    // The fixture's request asks for 14:00 on 2008-12-01 to 12:00 on 2008-12-03. DelayMinutes=30
    // takes the written start to 13:30, and DelayMinutes2=60 takes the end to 13:00; the reply
    // itself is unchanged.
    Start("DelayMinutes=30\r\nDelayMinutes2=60\r\n");
    const std::string request = IssueCardRequest("01", "0");
    EXPECT_EQ(Send(request), DoorResponse("200", "发卡成功", "1001"));
    // The whole log is compared, so a new or reordered line on the issue path fails this test; the
    // received request is logged after a CRLF.
    EXPECT_EQ(Log(), (Lines{"初始化成功: COM1", "收到消息: \r\n" + request, "执行操作->",
                            "发卡成功,卡号为:1001", "房间(01)发卡成功", "完成一次操作"}));
    const Lines journal = EncoderJournal();
    // One line comes from the session opened at start-up and two from the issue; only the last,
    // the NewKey call, is checked field by field.
    ASSERT_EQ(journal.size(), 3u);
    // From 2008-12-01 13:30 to 2008-12-03 13:00, room "01", guest 张三 in GBK.
    EXPECT_EQ(journal[2],
              "NewKey\t1\t3031\tNULL\t323030383132303131333330323030383132303331333030\td5c5c8fd"
              "\t0\t0\t1\t00000000");
}

TEST_F(DoorlockMessageHandlerTest, TypeIsTrimmedButCaseSensitive) {
    Start();
    // The type is padded with a space, a tab and a CRLF, and trimming them still selects
    // IssueCard. Each check-in and check-out argument carries its own </A><A>, filling a date
    // field and a time field.
    EXPECT_EQ(Send(IssueCardRequest("01", "0", "2008-12-01</A><A>14:00:00",
                                    "2008-12-03</A><A>12:00:00", " \tIssueCard\r\n")),
              DoorResponse("200", "发卡成功", "1001"));
    const std::string lower = IssueCardRequest("01", "0", "2008-12-01</A><A>14:00:00",
                                               "2008-12-03</A><A>12:00:00", "issuecard");
    // Counting the log first lets the comparison below look only at the lines this request added.
    const size_t before = Log().size();
    // Case matters: the lowercase type is unknown, so no reply comes back, which Send returns as
    // the text (none).
    EXPECT_EQ(Send(lower), "(none)");
    const Lines log = Log();
    EXPECT_EQ(Lines(log.begin() + static_cast<std::ptrdiff_t>(before), log.end()),
              (Lines{"收到消息: \r\n" + lower, "执行操作->", "未知的请求类型 'issuecard', 不作应答",
                     "完成一次操作"}));
}

TEST_F(DoorlockMessageHandlerTest, RequestsThatCannotBeServedGetNoReplyAndNeverReachTheEncoder) {
    Start("SaveDoorlockRecord=1\r\n");
    // RequestID plus nine fields makes ten children, so the last field, the copy flag, is missing
    // and the count check fails.
    const std::string tenChildren =
        "<DoorRequest type=\"IssueCard\"><RequestID/><A>R</A><A>00</A><A>01</A><A>01</A><A>G</A>"
        "<A>2008-12-01</A><A>14:00</A><A>2008-12-03</A><A>12:00</A></DoorRequest>";
    // Month 13, an empty check-out time, a root without a type, an unknown type, text that is not
    // XML and an empty request.
    const std::string cases[] = {
        tenChildren,
        IssueCardRequest("01", "0", "2008-13-01</A><A>14:00:00"),
        IssueCardRequest("01", "0", "2008-12-01</A><A>14:00:00", "2008-12-03</A><A></A>"),
        "<DoorRequest><A/></DoorRequest>",
        "<DoorRequest type=\"Unknown\"/>",
        "not xml at all",
        "",
    };
    for (const std::string& request : cases) {
        EXPECT_EQ(Send(request), "(none)") << request;
    }
    EXPECT_EQ(EncoderJournal().size(), 1u);  // only the session opened at start-up
    // SaveDoorlockRecord=1 is on, yet none of these requests leaves a journal row.
    EXPECT_EQ(Query("select count(*) from T_IssueCardRecord"), (Rows{{"0"}}));
    // A request that stops with an error never logs its end.
    const Lines log = Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "完成一次操作"),
              2);  // the type-less and unknown ones
}

TEST_F(DoorlockMessageHandlerTest, CopyFlagChoosesDupKeyOrNewKey) {
    Start();
    // A flag that reads wholly as a nonzero number (spaces around it ignored), or true in either
    // case, writes a copy. Zero, false, other words, an empty value, nan, inf, hexadecimal, a
    // doubled sign and two numbers all write a new card.
    const std::pair<const char*, const char*> cases[] = {
        {"1", "DupKey"},    {"true", "DupKey"}, {"TRUE", "DupKey"},  {"2", "DupKey"},
        {" 1", "DupKey"},   {"+1 ", "DupKey"},  {"-0.5", "DupKey"},  {"1e3", "DupKey"},
        {"0", "NewKey"},    {"-0", "NewKey"},   {" 0.0 ", "NewKey"}, {"False", "NewKey"},
        {"no", "NewKey"},   {"", "NewKey"},     {"nan", "NewKey"},   {"inf", "NewKey"},
        {"-inf", "NewKey"}, {"+-1", "NewKey"},  {"0x1", "NewKey"},   {"1 1", "NewKey"},
    };
    for (const auto& [flag, function] : cases) {
        // Only a 60-character prefix is compared with a reply built with an empty message and card
        // number, since the card number grows with each case.
        ASSERT_EQ(Send(IssueCardRequest("01", flag)).substr(0, 60),
                  DoorResponse("200", "", "").substr(0, 60));
        // The journal's last line names the encoder function called for this request.
        EXPECT_TRUE(EncoderJournal().back().starts_with(function)) << "flag '" << flag << "'";
    }
}

TEST_F(DoorlockMessageHandlerTest, NativeDatabaseNewCardStartsNowAndStoresThatTime) {
    // UseNativeDoorlockDb=1 takes a new card's start from the fixture's clock instead of from the
    // request.
    Start("DelayMinutes=15\r\nUseNativeDoorlockDb=1\r\n");
    EXPECT_EQ(Send(IssueCardRequest("01", "0")), DoorResponse("200", "发卡成功", "1001"));
    // Now is 2008-12-05 10:00, less 15 minutes; the requested check-in does not reach the card.
    EXPECT_NE(EncoderJournal().back().find(Utf8ToHex("200812050945")), std::string::npos);
    // Room "01" is stored as 000101, with the same time that was written to the card.
    EXPECT_EQ(Query("select RoomNo, LastCheckInTime from T_Room"),
              (Rows{{"000101", "2008-12-05 09:45:00.000"}}));
    const Lines log = Log();
    // The room had no row, so exactly one creation line is logged.
    EXPECT_EQ(std::count(log.begin(), log.end(), "新建房间000101"), 1);
}

TEST_F(DoorlockMessageHandlerTest, NativeDatabaseCopyKeepsTheStoredTime) {
    Start("DelayMinutes=15\r\nUseNativeDoorlockDb=1\r\n");
    // A stored time for room 02 at 18:20 on the evening before.
    Query("insert into T_Room values ('000102', '2008-12-04 18:20:00.000')");
    EXPECT_EQ(Send(IssueCardRequest("02", "1")), DoorResponse("200", "发卡成功", "1001"));
    // The copy writes the stored 18:20 start, not the clock's 10:00 less 15 minutes.
    EXPECT_NE(EncoderJournal().back().find(Utf8ToHex("200812041820")), std::string::npos);
    EXPECT_EQ(Query("select LastCheckInTime from T_Room where RoomNo='000102'"),
              (Rows{{"2008-12-04 18:20:00.000"}}));

    // A copy for a room without a stored time: the room is created first, then never updated.
    EXPECT_EQ(Send(IssueCardRequest("03", "1")), DoorResponse("200", "发卡成功", "1002"));
    // 09:45 is the clock's 10:00 less DelayMinutes=15.
    EXPECT_EQ(Query("select LastCheckInTime from T_Room where RoomNo='000103'"),
              (Rows{{"2008-12-05 09:45:00.000"}}));
    const Lines log = Log();
    const auto created = std::find(log.begin(), log.end(), "新建房间000103");
    const auto issued = std::find(log.begin(), log.end(), "发卡成功,卡号为:1002");
    // Comparing the iterators checks that the room was created before the card was written.
    EXPECT_LT(created, issued);
}

TEST_F(DoorlockMessageHandlerTest,
       StoredTimeTypedByHandIsReadInIsoFormsAndOtherwiseReplacedByTheNextNewCard) {
    Start("DelayMinutes=15\r\nUseNativeDoorlockDb=1\r\n");
    // Room 02 holds an ISO form with a T and no seconds, room 03 a slash form that is not read,
    // and room 04 no time at all.
    Query(
        "insert into T_Room values ('000102', '2008-12-04T18:20'), ('000103', '04/12/2008 18:20'), "
        "('000104', NULL)");
    EXPECT_EQ(Send(IssueCardRequest("02", "1")), DoorResponse("200", "发卡成功", "1001"));
    // The T form is read as 18:20 on 2008-12-04.
    EXPECT_NE(EncoderJournal().back().find(Utf8ToHex("200812041820")), std::string::npos);

    // Copies of a room whose time cannot be read start now, and add no row of their own.
    for (const char* room : {"03", "03", "04", "04"}) {
        ASSERT_EQ(Send(IssueCardRequest(room, "1")).substr(0, 60),
                  DoorResponse("200", "", "").substr(0, 60));
        EXPECT_NE(EncoderJournal().back().find(Utf8ToHex("200812050945")), std::string::npos);
    }
    EXPECT_EQ(Query("select RoomNo, count(*) from T_Room group by RoomNo"),
              (Rows{{"000102", "1"}, {"000103", "1"}, {"000104", "1"}}));
    const Lines log = Log();
    // Two copies for room 03 give two lines, each quoting the stored text as it stands.
    EXPECT_EQ(
        std::count(log.begin(), log.end(),
                   "房间000103存储的入住时间 '04/12/2008 18:20' 无法读取, 由下一张新卡的时间替换"),
        2);
    // Rooms 03 and 04 already have rows, so no room is created even though their times cannot be
    // read.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.starts_with("新建房间"); }),
              0);

    // A new card for room 03 overwrites the unreadable text with its own start, 09:45.
    EXPECT_EQ(Send(IssueCardRequest("03", "0")).substr(0, 60),
              DoorResponse("200", "", "").substr(0, 60));
    EXPECT_EQ(Query("select LastCheckInTime from T_Room where RoomNo='000103'"),
              (Rows{{"2008-12-05 09:45:00.000"}}));
}

TEST_F(DoorlockMessageHandlerTest, FailedIssueIsStillJournalled) {
    Start("SaveDoorlockRecord=1\r\n");
    // The simulated encoder is told to fail NewKey with the given code.
    ProfileFile(folder.Path("EncoderSim.ini")).WriteString("Faults", "NewKey", "FFFF0042");
    EXPECT_EQ(Send(IssueCardRequest("01", "0")), DoorResponse("500", "发卡失败", "0"));
    const Lines log = Log();
    EXPECT_EQ(log.at(log.size() - 2), "房间(01)发卡失败");
    // The row still goes in, with CardNo 0. Without the native database, LastCheckInTime is the
    // requested check-in, and OpratingTime is the fixture's clock, 2008-12-05 10:00.
    EXPECT_EQ(
        Query("select RegisterId, CardNo, RoomNo, CardType, LastCheckInTime, CheckInTime, "
              "CheckOutTime, "
              "IsCopy, GuestName, OpratingTime from T_IssueCardRecord"),
        (Rows{{"REG-7", "0", "000101", "1", "2008-12-01 14:00:00.000", "2008-12-01 14:00:00.000",
               "2008-12-03 12:00:00.000", "0", "张三", "2008-12-05 10:00:00.000"}}));
}

TEST_F(DoorlockMessageHandlerTest, CardThatWouldOpenNothingIsRefusedBeforeTheEncoder) {
    Start("SaveDoorlockRecord=1\r\nDelayMinutes2=600\r\n");
    // Times given without seconds are shown with :00 seconds. Equal times are refused, and the
    // comparison uses the requested check-out, before the 600-minute delay.
    const std::pair<std::string, std::string> cases[] = {
        {IssueCardRequest("", "0"), "发卡请求的房号为空, 未写卡"},
        {IssueCardRequest(" \t", "0"), "发卡请求的房号为空, 未写卡"},
        {IssueCardRequest("01", "0", "2008-12-03</A><A>12:00", "2008-12-03</A><A>12:00:00"),
         "发卡请求的离店时间(2008-12-03 12:00:00)不晚于入住时间(2008-12-03 12:00:00), 未写卡"},
        // the check-out delay does not make a check-out before the check-in acceptable
        {IssueCardRequest("01", "0", "2008-12-03</A><A>12:00", "2008-12-03</A><A>11:00"),
         "发卡请求的离店时间(2008-12-03 11:00:00)不晚于入住时间(2008-12-03 12:00:00), 未写卡"},
        {IssueCardRequest("01", "1", "1800-06-15</A><A>21:00", "1800-06-15</A><A>09:00"),
         "发卡请求的离店时间(1800-06-15 09:00:00)不晚于入住时间(1800-06-15 21:00:00), 未写卡"},
    };
    for (const auto& [request, why] : cases) {
        EXPECT_EQ(Send(request), DoorResponse("500", "发卡失败", "0")) << request;
        const Lines log = Log();
        ASSERT_GE(log.size(), 3u);
        // Each refusal logs its reason third from the end of the log and the room's failure line
        // second from the end.
        EXPECT_EQ(log[log.size() - 3], why);
        EXPECT_TRUE(log[log.size() - 2].ends_with(")发卡失败")) << log[log.size() - 2];
    }
    EXPECT_EQ(EncoderJournal().size(), 1u);  // only the session opened at start-up
    EXPECT_EQ(Query("select count(*) from T_IssueCardRecord"), (Rows{{"0"}}));
    // A stay one minute long, and one before 1899 (ending ten hours late), are still cards.
    EXPECT_EQ(Send(IssueCardRequest("01", "0", "2008-12-03</A><A>12:00", "2008-12-03</A><A>12:01")),
              DoorResponse("200", "发卡成功", "1001"));
    EXPECT_EQ(Send(IssueCardRequest("01", "0", "1800-06-15</A><A>09:00", "1800-06-15</A><A>21:00")),
              DoorResponse("200", "发卡成功", "1002"));
    // The 1800 stay ends at 21:00, and 600 minutes later is 07:00 on 1800-06-16, the end written
    // to the card. Its 09:00 start has no delay, since DelayMinutes is not set.
    EXPECT_NE(EncoderJournal().back().find(Utf8ToHex("180006150900180006160700")),
              std::string::npos);
}

TEST_F(DoorlockMessageHandlerTest, CharacterBeyondTheBasicPlaneReachesTheJournalExactly) {
    Start("SaveDoorlockRecord=1\r\n");
    const std::string guest = "李\xF0\x9F\x98\x80";  // an emoji after the name
    std::string request = IssueCardRequest("01", "0");
    // Puts the guest name in place of the fixture's 张三 in the request.
    request.replace(request.find("张三"), std::string("张三").size(), guest);
    EXPECT_EQ(Send(request), DoorResponse("200", "发卡成功", "1001"));
    // The store gets the four-byte character unchanged.
    EXPECT_EQ(Query("select GuestName from T_IssueCardRecord"), (Rows{{guest}}));
    // The encoder and the log get the code page's "?" for what it cannot hold.
    EXPECT_NE(EncoderJournal().back().find("\t" + Utf8ToHex("李?") + "\t"), std::string::npos);
    // The second log entry is the received message, logged after the same conversion to "?".
    EXPECT_EQ(Log().at(1), "收到消息: \r\n" + std::string(request).replace(request.find(guest),
                                                                           guest.size(), "李?"));
}

TEST_F(DoorlockMessageHandlerTest, ReadAndEraseAnswerWithTheirTexts) {
    Start();
    // Before any card exists the read fails. The erase texts end in a space in the reply, but the
    // log lines matched below do not.
    EXPECT_EQ(Send("<DoorRequest type=\"ReadCard\"/>"), DoorResponse("500", "读卡失败", "0"));
    EXPECT_EQ(Send("<DoorRequest type=\"EraseCard\"/>"), DoorResponse("500", "注销卡失败 ", "0"));
    Send(IssueCardRequest("01", "0"));
    EXPECT_EQ(Send("<DoorRequest type=\"ReadCard\"/>"), DoorResponse("200", "读卡成功", "1001"));
    // After the issue, the read returns card 1001, while a successful erase answers card 0.
    EXPECT_EQ(Send("<DoorRequest type=\"EraseCard\"/>"), DoorResponse("200", "注销卡成功 ", "0"));
    const Lines log = Log();
    // The read success line uses a full-width comma and colon, unlike the issue line's ASCII ones.
    EXPECT_NE(std::find(log.begin(), log.end(), "读卡成功，卡号为：1001"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "读卡失败"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "注销卡成功"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "注销卡失败"), log.end());
}

TEST_F(DoorlockMessageHandlerTest, ClientDbPutInPlaceAfterStartIsUsed) {
    std::filesystem::remove(folder.Path("Client.db"));
    Start("SaveDoorlockRecord=1\r\n");
    // The line names the file and says where journal rows go meanwhile.
    EXPECT_EQ(Log().front(), folder.Path("Client.db") +
                                 ": unable to open database file (记录库暂不可用, "
                                 "每次操作时重试; 发卡记录先存入 " +
                                 folder.Path("Client.db.pending") + ")");
    // The card is still written and acknowledged while the store is missing; its row waits in
    // Client.db.pending.
    EXPECT_EQ(Send(IssueCardRequest("01", "0")), DoorResponse("200", "发卡成功", "1001"));
    // A fresh store, copied from the directory named by DOORLOCK_BIN_DIR, appears while the
    // service runs, and the next operation opens it.
    std::filesystem::copy_file(std::filesystem::path(DOORLOCK_BIN_DIR) / "Client.db",
                               folder.Path("Client.db"));
    EXPECT_EQ(Send(IssueCardRequest("01", "0")), DoorResponse("200", "发卡成功", "1002"));
    // The row the missing store could not take waited in the pending file and went in first.
    EXPECT_EQ(Query("select CardNo from T_IssueCardRecord"), (Rows{{"1001"}, {"1002"}}));
}

// A request that gets no reply leaves one line that says why, so an integrator can find the
// mistake: the type when it is known, texts of the request short and without control characters.
TEST_F(DoorlockMessageHandlerTest, RequestWithoutReplyLogsWhyInOneLine) {
    Start();
    const std::string badDate = "' 无效 (应为 yyyy-MM-dd hh:mm[:ss]), 不作应答";
    const std::pair<std::string, std::string> cases[] = {
        {"", "请求为空或不是有效的 UTF-8, 不作应答"},
        {"<DoorRequest type=\"ReadCard\">\xC3(</DoorRequest>",
         "请求为空或不是有效的 UTF-8, 不作应答"},
        {"not xml at all", "请求不是有效的 XML (No document element found, 字节偏移 14), 不作应答"},
        {"<DoorRequest type=\"ReadCard\">",
         "请求不是有效的 XML (Start-end tags mismatch, 字节偏移 28), 不作应答"},
        {"<DoorRequest/>", "请求没有类型 (根元素的 type 属性缺少或为空), 不作应答"},
        {"<DoorRequest type=\" \t\"/>", "请求没有类型 (根元素的 type 属性缺少或为空), 不作应答"},
        {"<DoorRequest type=\"issuecard\"/>", "未知的请求类型 'issuecard', 不作应答"},
        {"<DoorRequest type=\"Read&#1;&#10;Card\"/>", "未知的请求类型 'Read??Card', 不作应答"},
        {"<DoorRequest type=\"" + std::string(100, 'x') + "\"/>",
         "未知的请求类型 '" + std::string(64, 'x') + "...', 不作应答"},
        {"<DoorRequest type=\"IssueCard\"/>",
         "IssueCard 请求只有 0 个子节点, 需要 11 个, 不作应答"},
        {"<DoorRequest type=\"IssueCard\"><RequestID/><A>R</A><A>00</A><A>01</A><A>01</A><A>G</A>"
         "<A>2008-12-01</A><A>14:00</A><A>2008-12-03</A><A>12:00</A></DoorRequest>",
         "IssueCard 请求只有 10 个子节点, 需要 11 个, 不作应答"},
        {IssueCardRequest("01", "0", "2008-13-01</A><A>14:00:00"),
         "IssueCard 请求的入住时间 '2008-13-01 14:00:00" + badDate},
        {IssueCardRequest("01", "0", "2008-12-01T14:00</A><A>"),
         "IssueCard 请求的入住时间 '2008-12-01T14:00 " + badDate},
        {IssueCardRequest("01", "0", "2008-12-01\r\n</A><A>14:00:00"),
         "IssueCard 请求的入住时间 '2008-12-01?? 14:00:00" + badDate},
        {IssueCardRequest("01", "0", "2008-12-01</A><A>14:00:00", "2008-12-03</A><A>"),
         "IssueCard 请求的离店时间 '2008-12-03 " + badDate},
        // A comment among the children is a child node too: every field after it moves by one.
        {IssueCardRequest("01", "0", "2008-12-01</A><!--入住--><A>14:00:00"),
         "IssueCard 请求的入住时间 '2008-12-01 入住" + badDate},
    };
    for (const auto& [request, line] : cases) {
        // Each request is judged only by the log lines it added: its expected line exactly once,
        // and exactly one line saying that no reply will be made.
        const size_t before = Log().size();
        EXPECT_EQ(Send(request), "(none)") << request;
        const Lines log = Log();
        const Lines added(log.begin() + static_cast<std::ptrdiff_t>(before), log.end());
        EXPECT_EQ(std::count(added.begin(), added.end(), line), 1) << request << "\n"
                                                                   << added.back();
        const auto saysNoReply = [](const std::string& entry) {
            return entry.ends_with("不作应答");
        };
        EXPECT_EQ(std::count_if(added.begin(), added.end(), saysNoReply), 1) << request;
    }
    EXPECT_EQ(EncoderJournal().size(), 1u);  // only the session opened at start-up
}

// Captures what a handler sends, without a socket.
struct CapturedReply final : TConnection {
    // Appends rather than replaces, so a reply sent in several writes is captured whole.
    void Write(std::string_view bytes) override { this->bytes.append(bytes); }
    std::string bytes;
};

TEST(DoorlockMessageHandlerUnitTest, NoEncoderFailsEveryOperation) {
    Sandbox folder;
    const TFixedClock clock(1);
    TLogFile log(folder.Path("test.LOG"), clock);
    TSysOption settings(folder.Path("Option.ini"));
    settings.Load();
    TDoorlockRecordManager store(log);
    // nullptr fills the encoder slot, so the handler runs with no encoder at all.
    TDoorlockMessageHandler handler({settings, log, store, nullptr, clock});
    // The root element is named r, yet the type still routes each request, since an unknown type
    // would get no reply.
    const std::pair<std::string, std::string> cases[] = {
        {IssueCardRequest("01", "0"), DoorResponse("500", "发卡失败", "0")},
        {"<r type=\"ReadCard\"/>", DoorResponse("500", "读卡失败", "0")},
        {"<r type=\"EraseCard\"/>", DoorResponse("500", "注销卡失败 ", "0")},
    };
    for (const auto& [request, reply] : cases) {
        CapturedReply connection;
        handler.HandleMessage(connection, request);
        // Each reply ends with one NUL byte, as the requests clients send do.
        EXPECT_EQ(connection.bytes, reply + '\0');
    }
}

TEST(DoorlockMessageHandlerUnitTest, ResponseIsPlainConcatenation) {
    // Fields go in the order RequestID, result code, message, card number.
    EXPECT_EQ(
        DoorResponseToXml({"", "200", "发卡成功", 12345}),
        "<DoorResponse><RequestID></RequestID><ResultCode>200</ResultCode><ResultMessage>发卡成功"
        "</ResultMessage><CardNo>12345</CardNo></DoorResponse>");
    // A negative card number is written with its sign.
    EXPECT_EQ(DoorResponseToXml({"", "200", "读卡成功", -1}).find("<CardNo>-1</CardNo>") !=
                  std::string::npos,
              true);
}

}  // namespace
