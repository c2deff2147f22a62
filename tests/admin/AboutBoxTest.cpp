#include "admin/AboutBox.h"

#include <gtest/gtest.h>

namespace {

TEST(AboutBoxTest, TextsPerMode) {
    const AboutTexts doorlock = AboutTextsFor(smDoorlock);
    EXPECT_EQ(doorlock.caption, "关于 CorvaneHalvex门锁接口");
    EXPECT_EQ(doorlock.title, "CorvaneHalvex门锁接口");
    EXPECT_EQ(doorlock.version, "版本 1.0.0.0");
    EXPECT_FALSE(doorlock.copyright.empty());
    EXPECT_FALSE(doorlock.company.empty());
    EXPECT_EQ(AboutTextsFor(smPolice).caption, "关于 CorvaneHalvex公安接口");
}

}  // namespace
