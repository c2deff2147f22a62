/*
 * Plays the PMS over loopback TCP against the running service and checks the FIAS link from both
 * sides: the records the server sends, the keys it makes and the log lines it writes. Server-mode
 * tests connect a FiasPeer to a free port, while the client-mode test listens with FiasPmsListener
 * and accepts the server's connections. An LS from the PMS is answered with the records of
 * kLinkStart. Key records are handled whether or not that start-up has taken place.
 */
#include "FiasPeer.h"
#include "support/ServiceFixture.h"

#include <thread>

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// The server's reply to LS: LD with its version, one LR per record type with the record id in RI
// and its field ids in FL, then LA, with the fixed clock filling DA and TI.
const Lines kLinkStart{
    "LD|DA081205|TI100000|V#" DOORLOCK_VERSION "|IFDL|",
    "LR|RIKR|FLWSKCRNKTK#G#GAGDDTGNDATI|",
    "LR|RIKD|FLWSKCRNG#DATI|",
    "LR|RIKZ|FLWSKCASCT$2RNG#GNGDDTDATI|",
    "LR|RIKA|FLWSKCASCTG#$2DATI|",
    "LA|DA081205|TI100000|",
};

// The service with the FIAS link on, the PMS played by the test over loopback TCP.
class FiasLinkTest : public ServiceFixture {
protected:
    void StartLink(const std::string& fias) {
        // Door-lock records are kept so T_IssueCardRecord can be queried; the caller's lines fill
        // the Fias section.
        Start("SaveDoorlockRecord=1\r\nUseNativeDoorlockDb=1\r\n[Fias]\r\n" + fias);
    }
    // Server mode on a free port.
    FiasPeer StartServerLink(const std::string& more = "",
                             TFiasEncoding encoding = TFiasEncoding::Utf8) {
        port = FreePort();
        // Mode=2 is server mode; the port is chosen first so the peer knows where to connect.
        StartLink("Mode=2\r\nPort=" + std::to_string(port) + "\r\n" + more);
        return FiasPeer::Connect(port, encoding);
    }
    // Reads record by record through Next, so a missing record shows up as "(none)" in the
    // comparison instead of a hang.
    static Lines Take(FiasPeer& peer, size_t count) {
        Lines records;
        for (size_t i = 0; i < count; ++i) {
            records.push_back(peer.Next());
        }
        return records;
    }
    // Keeps only the link's own lines, so other service logging cannot shift the checks.
    Lines FiasLog() const {
        Lines lines;
        for (const std::string& line : Log()) {
            if (line.starts_with("FIAS ")) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    uint16_t port = 0;
};

// Eight sends in all: the six start-up records, the KA and the KZ answer. The PMS's LA gets no
// reply.
TEST_F(FiasLinkTest, ServerModeStartsTheLinkAndMakesAKey) {
    FiasPeer pms = StartServerLink();
    pms.Send("LS|DA081205|TI095959|");
    EXPECT_EQ(Take(pms, 6), kLinkStart);
    pms.Send("LA|DA081205|TI100000|");
    pms.Send("KR|WS3|KC1|RN0101|KTN|K#1|G#4711|GA081205|GD081206|DT12:00|GNZhang San|");
    // The LA is not answered: the next record is the key's answer.
    EXPECT_EQ(pms.Next(), "KA|WS3|KC1|ASOK|CTKey made|G#4711|DA081205|TI100000|$21001|");
    pms.Send("KZ|WS3|KC1|");
    EXPECT_EQ(pms.Next(),
              "KZ|WS3|KC1|ASOK|CTRead OK|DA081205|TI100000|$21001|RN0101|G#4711|"
              "GNZhang San|GD081206|DT12:00|");
    EXPECT_EQ(Query("select CardNo, RoomNo, GuestName from T_IssueCardRecord"),
              (Rows{{"1001", "0101", "Zhang San"}}));
    // Every record in and out is one log line.
    const Lines log = FiasLog();
    const auto has = [&](const std::string& tail) {
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& line) { return line.ends_with(tail); });
    };
    EXPECT_TRUE(has(" 收到: LS|DA081205|TI095959|"));
    EXPECT_TRUE(has(" 发送: " + kLinkStart[0]));
    EXPECT_TRUE(has(" 收到: KZ|WS3|KC1|"));
    EXPECT_TRUE(has(" 链路已建立"));
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) {
                                return line.find(" 发送: ") != std::string::npos;
                            }),
              8);
}

// Bytes before an STX are dropped. "K|RN1|" has a one-letter type, so it is logged as malformed,
// gets no answer, and the framer goes on to the KD. The last record comes partly with the first
// send and the rest one byte at a time. It is answered once its ETX arrives, as "KD|RN0202|"
// without G#.
TEST_F(FiasLinkTest, RecordsMayComeSplitOrTogetherAndAMalformedOneLeavesTheLinkUp) {
    FiasPeer pms = StartServerLink();
    // A key record before the link is alive is handled all the same.
    pms.SendBytes("noise\x02K|RN1|\x03\x02KD|RN0101|G#1|\x03\x02KD|RN0");
    EXPECT_EQ(pms.Next(), "KA|ASOK|CTCheck-out noted, no card erased|G#1|DA081205|TI100000|");
    for (const char c : std::string("202|\x03")) {
        pms.SendBytes(std::string(1, c));
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(pms.Next(), "KA|ASOK|CTCheck-out noted, no card erased|DA081205|TI100000|");
    const Lines log = FiasLog();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find("记录格式错误") != std::string::npos && line.ends_with("K|RN1|");
    })) << ::testing::PrintToString(log);
}

// Per the test's name, the GBK bytes of the name hold the '|' byte, yet the record must split only
// between characters. The name must come back whole from the database and in the encoder journal.
TEST_F(FiasLinkTest, GbkNamesWhoseBytesHoldTheSeparatorArriveWhole) {
    FiasPeer pms = StartServerLink("Encoding=GBK\r\n", TFiasEncoding::Gbk);
    pms.Send("KR|RN0101|KTN|GD081206|GN王億|");
    EXPECT_EQ(pms.Next(), "KA|ASOK|CTKey made|DA081205|TI100000|$21001|");
    EXPECT_EQ(Query("select GuestName from T_IssueCardRecord"), (Rows{{"王億"}}));
    EXPECT_NE(EncoderJournal()[2].find("\t" + Utf8ToHex("王億") + "\t"), std::string::npos);
}

// Refusals are answered without queue work, and the journal keeps only its start-up line.
TEST_F(FiasLinkTest, RefusedRecordsAreAnsweredAtOnce) {
    FiasPeer pms = StartServerLink("EncoderId=1\r\n");
    pms.Send("KR|KC2|RN0101|KTN|GD081206|");
    EXPECT_EQ(pms.Next(), "KA|KC2|ASUR|CTNot this encoder: KC 2|DA081205|TI100000|");
    pms.Send("KR|KC1|RN0101|KTO|GD081206|");
    EXPECT_EQ(pms.Next(), "KA|KC1|ASUR|CTOne-shot keys are not made here|DA081205|TI100000|");
    EXPECT_EQ(EncoderJournal().size(), 1u);
}

// LE is echoed and the connection closed, but the listener stays up for the next PMS.
TEST_F(FiasLinkTest, LeIsAnsweredAndTheConnectionClosed) {
    FiasPeer pms = StartServerLink();
    pms.Send("LE|DA081205|TI100000|");
    EXPECT_EQ(pms.Next(), "LE|DA081205|TI100000|");
    EXPECT_EQ(pms.Next(), "(closed)");
    // Another PMS connection is served as before.
    FiasPeer again = FiasPeer::Connect(port);
    again.Send("KD|RN0101|");
    EXPECT_EQ(again.Next(), "KA|ASOK|CTCheck-out noted, no card erased|DA081205|TI100000|");
}

// A job that waits on release blocks the queue, so with BusySeconds=1 the KR cannot start within a
// second and is answered ASBY. Once the queue is freed the KD runs. The unchanged journal and
// empty table then show the busy KR was dropped, not run late.
TEST_F(FiasLinkTest, AKeyThatCannotStartInTimeIsAnsweredBusyAndNeverRun) {
    FiasPeer pms = StartServerLink("BusySeconds=1\r\n");
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    service->Host().Queue.Submit([released] { released.wait(); });
    pms.Send("KR|WS3|RN0101|KTN|G#9|GD081206|");
    EXPECT_EQ(pms.Next(), "KA|WS3|ASBY|CTEncoder busy, try again|G#9|DA081205|TI100000|");
    release.set_value();
    // A later record runs; the one answered busy did not, before or after it.
    pms.Send("KD|RN0101|");
    EXPECT_EQ(pms.Next(), "KA|ASOK|CTCheck-out noted, no card erased|DA081205|TI100000|");
    EXPECT_EQ(EncoderJournal().size(), 1u);
    EXPECT_EQ(Query("select count(*) from T_IssueCardRecord"), (Rows{{"0"}}));
}

// AliveSeconds=1 makes the server send LS every second once the link is alive, and RetrySeconds=1
// lets it connect again a second after a drop. The PMS here never answers those checks and waits
// for the close. It then accepts the next connection, and after LE the server connects a third
// time.
TEST_F(FiasLinkTest, ClientModeOpensWithLsKeepsTheLinkAliveAndReconnects) {
    FiasPmsListener pmsInterface;
    StartLink("Mode=1\r\nHost=127.0.0.1\r\nPort=" + std::to_string(pmsInterface.Port()) +
              "\r\nAliveSeconds=1\r\nRetrySeconds=1\r\n");
    FiasPeer pms = pmsInterface.Accept();
    // Silent PMS: the server opens with LS; an LA makes the link alive and is answered once.
    EXPECT_EQ(pms.Next(), "LS|DA081205|TI100000|");
    pms.Send("LA|DA081205|TI100000|");
    EXPECT_EQ(pms.Next(), "LA|DA081205|TI100000|");
    // Alive checks follow; a PMS that stops answering is dropped and the server connects again.
    EXPECT_EQ(pms.Next(), "LS|DA081205|TI100000|");
    // Any number of alive checks may arrive before the server gives up; the first other record
    // must be the close.
    std::string next;
    do {
        next = pms.Next();
    } while (next == "LS|DA081205|TI100000|");
    EXPECT_EQ(next, "(closed)");
    FiasPeer second = pmsInterface.Accept();
    second.Send("LS|DA081205|TI100000|");
    EXPECT_EQ(Take(second, 6), kLinkStart);
    second.Send("LE|DA081205|TI100000|");
    EXPECT_EQ(second.Next(), "LE|DA081205|TI100000|");
    EXPECT_EQ(second.Next(), "(closed)");
    FiasPeer third = pmsInterface.Accept();
    third.Send("KD|RN0101|");
    EXPECT_EQ(third.Next(), "KA|ASOK|CTCheck-out noted, no card erased|DA081205|TI100000|");
}

}  // namespace
