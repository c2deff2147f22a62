#include "admin/AdminPassword.h"

#include "host/settings/PasswordHash.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

namespace {

class AdminPasswordTest : public testing::Test {
protected:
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

TEST_F(AdminPasswordTest, ChangeNeedsTwoEqualTrimmedEntries) {
    sandbox.WriteFile("Option.ini", "[SysOption]\r\nPassword=old\r\n");
    TSysOption option = Loaded();
    EXPECT_EQ(ChangePassword(option, "abc", "abd"), PasswordChange::Mismatch);
    EXPECT_EQ(option.Password, "old");
    EXPECT_EQ(ChangePassword(option, " new ", "new"), PasswordChange::Changed);
    EXPECT_TRUE(CheckPasswordEntry(Loaded(), "new"));
    EXPECT_TRUE(IsStoredPasswordForm(*Loaded().Password));
    EXPECT_EQ(ChangePassword(option, "", "  "), PasswordChange::Changed);
    EXPECT_TRUE(CheckPasswordEntry(Loaded(), ""));
}

TEST_F(AdminPasswordTest, FailedSaveReportsThePathAndKeepsTheNewPasswordInMemory) {
    TSysOption option(sandbox.Path("gone/Option.ini"));
    option.Load();
    EXPECT_THROW(ChangePassword(option, "x", "x"), std::runtime_error);
    EXPECT_TRUE(option.PasswordMatches("x"));
}

}  // namespace
