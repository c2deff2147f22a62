#include "host/settings/FiasOption.h"

#include "support/Sandbox.h"

#include <gtest/gtest.h>

namespace {

TFiasOption Loaded(const Sandbox& sandbox) {
    TFiasOption option(sandbox.Path("Option.ini"));
    option.Load();
    return option;
}

TEST(FiasOptionTest, WithoutTheSectionTheLinkIsOffWithItsDefaults) {
    Sandbox sandbox;
    const TFiasOption option = Loaded(sandbox);
    EXPECT_EQ(option.Mode, TFiasOption::TMode::Off);
    EXPECT_EQ(option.Port, 5010);
    EXPECT_EQ(option.Encoding, TFiasEncoding::Utf8);
    EXPECT_EQ(option.EncoderId, "");
    EXPECT_EQ(option.CheckOutMinutes, 12 * 60);
    EXPECT_EQ(option.BusySeconds, 15);
    EXPECT_EQ(option.AliveSeconds, 60);
    EXPECT_EQ(option.RetrySeconds, 5);
    EXPECT_TRUE(option.RoomMap.empty());
}

TEST(FiasOptionTest, ReadsEverySettingAndTheRoomMap) {
    Sandbox sandbox;
    sandbox.WriteFile("Option.ini",
                      "[Fias]\r\nMode=1\r\nHost= 10.0.0.5 \r\nPort=6000\r\nEncoding=gbk\r\n"
                      "EncoderId=2\r\nCheckOutTime=9:30\r\nBusySeconds=20\r\nAliveSeconds=30\r\n"
                      "RetrySeconds=2\r\n[FiasRooms]\r\n1201 = 01, 12 ,01\r\nA1=,,A1\r\n"
                      "bad=01-12-01\r\n");
    const TFiasOption option = Loaded(sandbox);
    EXPECT_EQ(option.Mode, TFiasOption::TMode::Client);
    EXPECT_EQ(option.Host, "10.0.0.5");
    EXPECT_EQ(option.Port, 6000);
    EXPECT_EQ(option.Encoding, TFiasEncoding::Gbk);
    EXPECT_EQ(option.EncoderId, "2");
    EXPECT_EQ(option.CheckOutMinutes, 9 * 60 + 30);
    EXPECT_EQ(option.BusySeconds, 20);
    EXPECT_EQ(option.AliveSeconds, 30);
    EXPECT_EQ(option.RetrySeconds, 2);

    const auto mapped = option.LockRoomOf("1201");
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->buildingCode, "01");
    EXPECT_EQ(mapped->floorCode, "12");
    EXPECT_EQ(mapped->roomNo, "01");
    ASSERT_TRUE(option.LockRoomOf("A1"));
    EXPECT_EQ(option.LockRoomOf("A1")->buildingCode, "");
    EXPECT_FALSE(option.LockRoomOf("bad"));
    EXPECT_FALSE(option.LockRoomOf("0101"));
}

TEST(FiasOptionTest, UnusableValuesGiveTheDefaultsAndTheAliveCheckIsAtMostFiveMinutes) {
    Sandbox sandbox;
    sandbox.WriteFile("Option.ini",
                      "[Fias]\r\nMode=7\r\nPort=70000\r\nEncoding=latin1\r\nCheckOutTime=12.00\r\n"
                      "BusySeconds=0\r\nAliveSeconds=900\r\nRetrySeconds=-1\r\n");
    const TFiasOption option = Loaded(sandbox);
    EXPECT_EQ(option.Mode, TFiasOption::TMode::Off);
    EXPECT_EQ(option.Port, 5010);
    EXPECT_EQ(option.Encoding, TFiasEncoding::Utf8);
    EXPECT_EQ(option.CheckOutMinutes, 12 * 60);
    EXPECT_EQ(option.BusySeconds, 15);
    EXPECT_EQ(option.AliveSeconds, 300);
    EXPECT_EQ(option.RetrySeconds, 5);
}

}  // namespace
