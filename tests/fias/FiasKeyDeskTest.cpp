/*
 * Drives the FIAS key desk against the whole service and checks three things: the answer records,
 * the simulated encoder's journal and the Client.db tables. Each request goes through Answer,
 * which first asks the desk to check it. Only an accepted job is handed to the service queue, so a
 * refused request is answered without CarryOut and leaves no trace at the encoder. The expected
 * key windows follow the fixture's DelayMinutes 30 before the start and DelayMinutes2 60 after the
 * departure.
 */
#include "fias/FiasKeyDesk.h"

#include "support/ServiceFixture.h"

namespace {

using Lines = std::vector<std::string>;

// The desk on the whole service (simulated encoder, real Client.db, fixed clock 2008-12-05
// 10:00), with the FIAS settings the test sets.
class FiasKeyDeskTest : public ServiceFixture {
protected:
    // SaveDoorlockRecord and UseNativeDoorlockDb make issues land in T_IssueCardRecord and T_Room,
    // and the two delays are the 30 and 60 minutes folded into the expected start and end times.
    void SetUp() override {
        Start(
            "SaveDoorlockRecord=1\r\nUseNativeDoorlockDb=1\r\nDelayMinutes=30\r\n"
            "DelayMinutes2=60\r\n");
    }

    // The answer as text: checked, then carried out on the queue when it can be.
    std::string Answer(const std::string& request) {
        const TFiasKeyDesk desk(option);
        const TDoorlockServices services = service->DoorlockServices();
        // Check returns either a ready refusal record or a key job, and it is called off the
        // queue.
        auto checked = desk.Check(ParseFiasRecord(request), services);
        if (const auto* refusal = std::get_if<TFiasRecord>(&checked)) {
            return FormatFiasRecord(*refusal);
        }
        const auto& job = std::get<TFiasKeyDesk::TKeyJob>(checked);
        // CarryOut drives the encoder and the database, so it runs on the service queue; job is
        // captured by reference, which holds because OnQueue hands back the lambda's result to
        // Answer.
        return OnQueue([&] { return FormatFiasRecord(desk.CarryOut(job, services)); });
    }

    // A test may set fields such as the encoder id or the room map before its first Answer, since
    // the desk is built anew from option for every request.
    TFiasOption option{""};
};

// Every case is answered ASUR with its reason in CT and the fixed clock in DA and TI, and KC is
// echoed only when the request carried one. For example, "KD|RN0101|" is answered "KA|ASUR|CTNo
// encoder given: KC 1 expected|DA081205|TI100000|".
TEST_F(FiasKeyDeskTest, RequestsThatCannotBeCarriedOutAsSentAreRefusedBeforeTheEncoder) {
    option.EncoderId = "1";
    const std::pair<const char*, const char*> cases[] = {
        {"KR|KC1|KTO|RN0101|GD081206|", "One-shot keys are not made here"},
        {"KR|KC1|KTX|RN0101|GD081206|", "Key type KT must be N or D"},
        {"KR|KC1|RN0101|GD081206|", "Key type KT must be N or D"},
        {"KR|KC1|KTN|K#2|RN0101|GD081206|", "One key per request: K# must be 1"},
        {"KR|KC1|KTN|K#0|RN0101|GD081206|", "One key per request: K# must be 1"},
        {"KR|KC1|KTN|RN|GD081206|", "No room number RN"},
        {"KR|KC1|KTN|RN0101|GA081332|GD081206|", "Arrival GA is no date YYMMDD: 081332"},
        {"KR|KC1|KTN|RN0101|GA081231|GD090231|", "Departure GD is no date YYMMDD: 090231"},
        {"KR|KC1|KTN|RN0101|", "No departure date GD"},
        {"KR|KC1|KTN|RN0101|GD081206|DT9:30|", "Departure time DT is not HH:MM: 9:30"},
        {"KR|KC1|KTN|RN0101|GD081206|DT24:00|", "Departure time DT is not HH:MM: 24:00"},
        {"KR|KC1|KTN|RN0101|GD081205|DT09:59|", "Departure is not after the start"},
        {"KR|KC1|KTN|RN0101|GA081210|GD081209|", "Departure is not after the start"},
        {"KR|KC2|KTN|RN0101|GD081206|", "Not this encoder: KC 2"},
        {"KD|RN0101|", "No encoder given: KC 1 expected"},
    };
    for (const auto& [request, reason] : cases) {
        const std::string encoder = ParseFiasRecord(request).Value("KC");
        EXPECT_EQ(Answer(request), "KA|" + (encoder.empty() ? "" : "KC" + encoder + "|") +
                                       "ASUR|CT" + reason + "|DA081205|TI100000|");
    }
    EXPECT_EQ(EncoderJournal().size(), 1u);  // only the session opened at start-up
    // No refusal may leave a journal row either.
    EXPECT_EQ(Query("select count(*) from T_IssueCardRecord"), (Rows{{"0"}}));
}

// The new key runs from 10:00 less 30, 09:30, to DT 12:00 plus 60, 13:00 on the 6th. The duplicate
// has no GA yet keeps the stored 09:30, and ends at CheckOutTime 12:00 plus 60 on the 7th. $2
// carries the card number, 1001 then 1002, matching CardNo, and IsCopy marks the duplicate.
TEST_F(FiasKeyDeskTest, NewKeyStartsNowAndDuplicateCarriesTheStoredStartAndBothAreJournalled) {
    EXPECT_EQ(Answer("KR|WS3|KC1|RN0101|KTN|K#1|G#4711|GA081205|GD081206|DT12:00|GNZhang San|"),
              "KA|WS3|KC1|ASOK|CTKey made|G#4711|DA081205|TI100000|$21001|");
    // A later duplicate: the stored start of the new key, whatever the request says.
    EXPECT_EQ(Answer("KR|WS3|KC1|RN0101|KTD|G#4711|GD081207|GNZhang San|"),
              "KA|WS3|KC1|ASOK|CTDuplicate key made|G#4711|DA081205|TI100000|$21002|");
    const Lines journal = EncoderJournal();
    ASSERT_EQ(journal.size(), 5u);  // session, erase and write twice
    // From now less 30 minutes to the departure at 12:00 (DT) or 12:00 (CheckOutTime) plus 60.
    EXPECT_EQ(journal[2], "NewKey\t1\t" + Utf8ToHex("0101") + "\tNULL\t" +
                              Utf8ToHex("200812050930200812061300") + "\t" +
                              Utf8ToHex("Zhang San") + "\t0\t0\t1\t00000000");
    EXPECT_TRUE(journal[4].starts_with("DupKey\t1\t" + Utf8ToHex("0101") + "\tNULL\t" +
                                       Utf8ToHex("200812050930200812071300")))
        << journal[4];
    EXPECT_EQ(Query("select RegisterId, CardNo, RoomNo, IsCopy, GuestName, CheckOutTime "
                    "from T_IssueCardRecord"),
              (Rows{{"4711", "1001", "0101", "0", "Zhang San", "2008-12-06 13:00:00.000"},
                    {"4711", "1002", "0101", "1", "Zhang San", "2008-12-07 13:00:00.000"}}));
    // T_Room holds the start the new key stored, which the duplicate read back.
    EXPECT_EQ(Query("select RoomNo, LastCheckInTime from T_Room"),
              (Rows{{"0101", "2008-12-05 09:30:00.000"}}));
}

// With UseNativeDoorlockDb off there is no stored start. Arrival on the 10th gives that day's
// 00:00 less 30 minutes, 23:30 on the 9th, and an end of DT 11:00 plus 60. The second key arrived
// on the 1st, so it starts at 09:30 and ends at 12:00 plus 60.
TEST_F(FiasKeyDeskTest, WithoutStoredStartsAnArrivalInTheFutureStartsThatDay) {
    // The option is changed on the queue before any key job is queued, so both keys below see it.
    OnQueue([&] { service->Host().SysOption.UseNativeDoorlockDb = false; });
    EXPECT_EQ(Answer("KR|RN0101|KTN|GA081210|GD081212|DT11:00|"),
              "KA|ASOK|CTKey made|DA081205|TI100000|$21001|");
    // Arrival today or earlier: from now.
    Answer("KR|RN0101|KTN|GA081201|GD081212|");
    const Lines journal = EncoderJournal();
    ASSERT_EQ(journal.size(), 5u);
    EXPECT_NE(journal[2].find(Utf8ToHex("200812092330200812121200")), std::string::npos);
    EXPECT_NE(journal[4].find(Utf8ToHex("200812050930200812121300")), std::string::npos);
}

// RoomMap turns PMS room 1201 into building 00, floor 01, room 01. The T_Room key is the three
// parts joined, 000101, while the encoder gets only the room part 01. The duplicate takes its
// start, 08:00 on the 1st, from that row, and the read answers with RN1201 again.
TEST_F(FiasKeyDeskTest, MappedRoomSharesTheStoredStartWithTheXmlProtocol) {
    option.RoomMap.emplace("1201", TFiasOption::TLockRoom{"00", "01", "01"});
    // The room's start as a new card of the XML protocol (building 00, floor 01, room 01) left it.
    QueryDatabase(folder.Path("Client.db"),
                  "insert into T_Room values('000101', '2008-12-01 08:00:00.000')");
    // Only the head of the answer is compared; its tail follows the other tests.
    EXPECT_EQ(Answer("KR|RN1201|KTD|GD081206|").substr(0, 28), "KA|ASOK|CTDuplicate key made");
    EXPECT_TRUE(EncoderJournal()[2].starts_with("DupKey\t1\t" + Utf8ToHex("01") + "\tNULL\t" +
                                                Utf8ToHex("200812010800")))
        << EncoderJournal()[2];
    // The read answers with the PMS's room number.
    EXPECT_EQ(Answer("KZ|KC1|WS3|"),
              "KZ|WS3|KC1|ASOK|CTRead OK|DA081205|TI100000|$21001|RN1201|GD081206|DT13:00|");
}

// The read fills RN, G#, GN, GD and DT from the journal row of card 1001, so DT shows 13:00, the
// stored DT 12:00 plus 60. DA and TI come from the fixed clock, not from the request's TI100500.
TEST_F(FiasKeyDeskTest, ReadAnswersWithTheJournalRowOfTheCard) {
    Answer("KR|RN0101|KTN|G#4711|GD081206|DT12:00|GN张三|");
    EXPECT_EQ(Answer("KZ|KC1|WS3|DA081205|TI100500|"),
              "KZ|WS3|KC1|ASOK|CTRead OK|DA081205|TI100000|$21001|RN0101|G#4711|GN张三|"
              "GD081206|DT13:00|");
    // A card the journal does not know is read all the same.
    QueryDatabase(folder.Path("Client.db"), "delete from T_IssueCardRecord");
    // With the journal emptied the read still answers OK with the card number, but with no room,
    // guest or departure fields.
    EXPECT_EQ(Answer("KZ|"), "KZ|ASOK|CTRead OK|DA081205|TI100000|$21001|");
}

// KD is only logged: the journal keeps its single start-up line and no row is written.
TEST_F(FiasKeyDeskTest, CheckOutIsAnsweredWithoutTouchingTheEncoderOrTheJournal) {
    EXPECT_EQ(Answer("KD|WS3|KC1|RN0101|G#4711|"),
              "KA|WS3|KC1|ASOK|CTCheck-out noted, no card erased|G#4711|DA081205|TI100000|");
    EXPECT_EQ(EncoderJournal().size(), 1u);
    EXPECT_EQ(Query("select count(*) from T_IssueCardRecord"), (Rows{{"0"}}));
    EXPECT_EQ(Log().back(), "FIAS 退房: 房间(0101) 登记号(4711), 编码器上的卡未注销");
}

// EncoderSim.ini sets what the simulated encoder finds. With no card, both the issue and the read
// answer ASRY with the encoder's code in CT, and a blank card fails the read with a code of its
// own.
TEST_F(FiasKeyDeskTest, EncoderFailuresAskForASecondTryAndNameTheCode) {
    folder.WriteFile("EncoderSim.ini", "[Encoder]\r\nCard=none\r\n");
    EXPECT_EQ(Answer("KR|RN0101|KTN|G#4711|GD081206|"),
              "KA|ASRY|CTNo card on the encoder FFFF0002|G#4711|DA081205|TI100000|");
    EXPECT_EQ(Answer("KZ|"), "KZ|ASRY|CTNo card on the encoder FFFF0002|DA081205|TI100000|");
    // The failed issue is journalled as the XML protocol journals one.
    EXPECT_EQ(Query("select CardNo, RoomNo from T_IssueCardRecord"), (Rows{{"0", "0101"}}));
    folder.WriteFile("EncoderSim.ini", "[Encoder]\r\nCard=blank\r\n");
    EXPECT_EQ(Answer("KZ|"), "KZ|ASRY|CTBlank card on the encoder FFFF0003|DA081205|TI100000|");
}

}  // namespace
