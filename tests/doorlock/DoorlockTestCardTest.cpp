/*
 * Tests the test-card helpers against a running service from ServiceFixture: the default times,
 * writing and reading a card through the service's doorlock services, and how a failed step is
 * reported. Start takes the service's ini text, while EncoderJournal and Query show what reached
 * the encoder and the record store.
 */
#include "doorlock/DoorlockTestCard.h"

#include "support/ServiceFixture.h"

namespace {

class DoorlockTestCardTest : public ServiceFixture {};

TEST_F(DoorlockTestCardTest, DefaultTimesAreAnHourBackAndTwoDaysAhead) {
    // Check-in is one hour before the given time and check-out two days after it, which here
    // crosses back a day and month and forward into the next month.
    const TestCardTimes times = DefaultTestCardTimes(EncodeDateTime({2008, 12, 1, 0, 30, 15}));
    EXPECT_EQ(times.checkIn, "2008-11-30 23:30:15");
    EXPECT_EQ(times.checkOut, "2008-12-03 00:30:15");
}

TEST_F(DoorlockTestCardTest, WriteFollowsTheIssueRulesWithTestGuestAndNoDelays) {
    // Both delays are set, yet the encoder line carries 14:05 and 12:00 exactly as passed in.
    Start("DelayMinutes=15\r\nDelayMinutes2=60\r\nSaveDoorlockRecord=1\r\n");
    const TDoorlockServices services = service->DoorlockServices();
    const TTestStep written = WriteTestCard(services, "00", "01", "01", "2008-12-01 14:05:00",
                                            "2008-12-03 12:00:00", false);
    EXPECT_TRUE(written.ok);
    EXPECT_EQ(written.cardNo, 1001);
    EXPECT_EQ(written.code, "");
    EXPECT_EQ(EncoderJournal().back(), "NewKey\t1\t3031\tNULL\t" +
                                           Utf8ToHex("200812011405200812031200") +
                                           "\t54657374\t0\t0\t1\t00000000");
    EXPECT_EQ(Query("select quote(RegisterId), CardNo, RoomNo, GuestName from T_IssueCardRecord"),
              (Rows{{"''", "1001", "000101", "Test"}}));
    const TTestStep read = ReadTestCard(services);
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.cardNo, 1001);
    // Month 13 is rejected with invalid_argument before anything is written, so the journal still
    // holds one row.
    EXPECT_THROW(WriteTestCard(services, "00", "01", "01", "2008-12-01 14:05:00",
                               "2008-13-03 12:00:00", false),
                 std::invalid_argument);
    EXPECT_EQ(Query("select count(*) from T_IssueCardRecord"), (Rows{{"1"}}));
}

TEST_F(DoorlockTestCardTest, CopyForARoomWithoutTimeStartsNowLessTheDelay) {
    // Room 000109 has no row yet, so the copy's start is taken from the clock less DelayMinutes;
    // it is both stored in T_Room and sent to the encoder.
    Start("DelayMinutes=15\r\nUseNativeDoorlockDb=1\r\n");
    EXPECT_TRUE(WriteTestCard(service->DoorlockServices(), "00", "01", "09", "2008-12-01 14:05:00",
                              "2008-12-03 12:00:00", true)
                    .ok);
    EXPECT_EQ(Query("select RoomNo, LastCheckInTime from T_Room"),
              (Rows{{"000109", "2008-12-05 09:45:00.000"}}));
    EXPECT_TRUE(
        EncoderJournal().back().starts_with("DupKey\t1\t3039\tNULL\t" + Utf8ToHex("200812050945")));
}

TEST_F(DoorlockTestCardTest, FailedStepsNameTheEncodersCode) {
    Start("SaveDoorlockRecord=1\r\n");
    const TDoorlockServices services = service->DoorlockServices();
    // Makes the encoder find no card, so the write and the read both fail and carry its code.
    folder.WriteFile("EncoderSim.ini", "[Encoder]\r\nCard=none\r\n");
    const TTestStep written = WriteTestCard(services, "00", "01", "01", "2008-12-01 14:05:00",
                                            "2008-12-03 12:00:00", false);
    EXPECT_FALSE(written.ok);
    EXPECT_EQ(written.code, "FFFF0002");
    const TTestStep read = ReadTestCard(services);
    EXPECT_EQ(read.cardNo, 0);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.code, "FFFF0002");
    // With no encoder the step fails whatever the flag, and encoder is false to show why.
    const TTestStep noEncoder = TestStepOutcome(true, nullptr);
    EXPECT_FALSE(noEncoder.ok);
    EXPECT_FALSE(noEncoder.encoder);
    // A true flag with an encoder is success with no code.
    const TTestStep opened = TestStepOutcome(true, services.driver);
    EXPECT_TRUE(opened.ok);
    EXPECT_EQ(opened.code, "");
}

}  // namespace
