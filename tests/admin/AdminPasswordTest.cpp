/*
 * Tests the administrator password rules against settings files written into a sandbox: trimming
 * and case, the installation default, the refusal text, changing the password and a failed save.
 */
#include "admin/AdminPassword.h"

#include "host/settings/PasswordHash.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

namespace {

class AdminPasswordTest : public testing::Test {
protected:
    // Loads a fresh TSysOption from the sandbox's Option.ini at each call, so a test sees what is
    // on disk.
    TSysOption Loaded() {
        TSysOption option(sandbox.Path("Option.ini"));
        option.Load();
        return option;
    }
    Sandbox sandbox;
};

TEST_F(AdminPasswordTest, EntriesAreTrimmedAndCaseMatters) {
    sandbox.WriteFile("Option.ini", "[SysOption]\r\nPassword=Front Desk\r\n");
    const TSysOption option = Loaded();
    EXPECT_TRUE(CheckPasswordEntry(option, " \tFront Desk\r\n"));
    EXPECT_FALSE(CheckPasswordEntry(option, "front desk"));
    EXPECT_FALSE(CheckPasswordEntry(option, "FrontDesk"));
}

TEST_F(AdminPasswordTest, InstallationDefaultAppliesWithoutAPasswordKey) {
    sandbox.WriteFile("Install.ini", "[SysOption]\r\nDefaultPassword=lockup\r\n");
    EXPECT_TRUE(CheckPasswordEntry(Loaded(), "lockup"));
}

TEST_F(AdminPasswordTest, RefusalSaysHowToSetAPasswordWhenNoneIsInForce) {
    // The expected text shows the directory without its trailing separator, hence the last
    // character is dropped.
    EXPECT_EQ(PasswordRefusalText(Loaded()),
              "未设置管理员密码, 不接受任何密码。请在命令行运行 doorlockd --dir " +
                  sandbox.Dir().substr(0, sandbox.Dir().size() - 1) + " --set-password 设置密码。");
    sandbox.WriteFile("Install.ini", "[SysOption]\r\nDefaultPassword=lockup\r\n");
    EXPECT_EQ(PasswordRefusalText(Loaded()), "密码错误 ！");
    sandbox.WriteFile("Option.ini", "[SysOption]\r\nPassword=old\r\n");
    EXPECT_EQ(PasswordRefusalText(Loaded()), "密码错误 ！");
}

TEST_F(AdminPasswordTest, ChangeNeedsTwoEqualTrimmedEntries) {
    sandbox.WriteFile("Option.ini", "[SysOption]\r\nPassword=old\r\n");
    TSysOption option = Loaded();
    EXPECT_EQ(ChangePassword(option, "abc", "abd"), PasswordChange::Mismatch);
    EXPECT_EQ(option.Password, "old");
    EXPECT_EQ(ChangePassword(option, " new ", "new"), PasswordChange::Changed);
    EXPECT_TRUE(CheckPasswordEntry(Loaded(), "new"));
    EXPECT_TRUE(IsStoredPasswordForm(*Loaded().Password));
    // Both entries trim to empty and ChangePassword still accepts them, whereas the command-line
    // tool refuses an empty password.
    EXPECT_EQ(ChangePassword(option, "", "  "), PasswordChange::Changed);
    EXPECT_TRUE(CheckPasswordEntry(Loaded(), ""));
}

TEST_F(AdminPasswordTest, FailedSaveReportsThePathAndKeepsTheNewPasswordInMemory) {
    // The gone directory is never made, so the save throws, yet the new password holds in memory.
    TSysOption option(sandbox.Path("gone/Option.ini"));
    option.Load();
    EXPECT_THROW(ChangePassword(option, "x", "x"), std::runtime_error);
    EXPECT_TRUE(option.PasswordMatches("x"));
}

}  // namespace
