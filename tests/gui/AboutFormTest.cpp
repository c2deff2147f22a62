/*
 * Builds the about box in each of the three service modes and checks that its caption names that
 * mode while the version label reads the same in every one.
 */
#include "gui/AboutForm.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

TEST(AboutFormTest, CaptionAndVersionFollowTheMode) {
    const std::pair<TServiceMode, const char*> cases[] = {
        {smDoorlock, "关于 CorvaneHalvex门锁接口"},
        {smPolice, "关于 CorvaneHalvex公安接口"},
        {smMember, "关于 CorvaneHalvex会员卡接口"}};
    for (const auto& [mode, caption] : cases) {
        TAboutForm about(mode);
        EXPECT_EQ(about.windowTitle(), QString::fromUtf8(caption));
        EXPECT_EQ(about.lblVersion->text(), QStringLiteral("版本 1.0.0.0"));
    }
}

}  // namespace
