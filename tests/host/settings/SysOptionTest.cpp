/*
 * Tests for TSysOption, which reads settings from Option.ini with defaults and falls back to
 * Install.ini for the password. Each test builds its files in a fresh Sandbox folder, loads a
 * TSysOption from it and checks the fields, the password check or the file that Save writes. The
 * tests cover the default ports, how numbers and flags are read, which keys Save rewrites, and how
 * SetPassword stores a salted hash that PasswordMatches accepts after a reload.
 */
#include "host/settings/SysOption.h"

#include "host/settings/PasswordHash.h"
#include "host/settings/ProfileFile.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

namespace {

// Builds an option bound to the sandbox's Option.ini and loads it. The result is returned by
// value, so each call reads the file as it is at that moment.
TSysOption Loaded(const Sandbox& sandbox) {
    TSysOption option(sandbox.Path("Option.ini"));
    option.Load();
    return option;
}

// With no Option.ini, the ports and flags keep their built-in values and the password comes from
// Install.ini's DefaultPassword. The comparison is case-sensitive, and loading does not create
// Option.ini.
TEST(SysOptionTest, DefaultsWithoutFile) {
    Sandbox sandbox;
    sandbox.WriteFile("Install.ini", "[SysOption]\r\nDefaultPassword=abcdef\r\n");
    const TSysOption option = Loaded(sandbox);
    EXPECT_EQ(option.DoorlockPortNo, 8886);
    EXPECT_EQ(option.PolicePortNo, 8885);
    EXPECT_EQ(option.MemberPortNo, 8883);
    EXPECT_EQ(option.ScanPortNo, 8881);
    EXPECT_EQ(option.DelayMinutes, 0);
    EXPECT_EQ(option.DelayMinutes2, 0);
    EXPECT_FALSE(option.UseNativeDoorlockDb);
    EXPECT_FALSE(option.SaveDoorlockRecord);
    EXPECT_EQ(option.Password, "abcdef");
    EXPECT_TRUE(option.PasswordMatches("abcdef"));
    EXPECT_FALSE(option.PasswordMatches("ABCDEF"));
    EXPECT_FALSE(sandbox.Exists("Option.ini"));
}

// With no password in either file, Password stays an empty optional and no input matches it, not
// even an empty string.
TEST(SysOptionTest, NoPasswordAnywhereMatchesNothing) {
    Sandbox sandbox;
    const TSysOption option = Loaded(sandbox);
    EXPECT_FALSE(option.Password.has_value());
    EXPECT_FALSE(option.PasswordMatches(""));
    EXPECT_FALSE(option.PasswordMatches("lockup"));
}

TEST(SysOptionTest, EmptyPasswordKeyIsAnEmptyPassword) {
    Sandbox sandbox;
    sandbox.WriteFile("Install.ini", "[SysOption]\r\nDefaultPassword=abcdef\r\n");
    sandbox.WriteFile("Option.ini", "[SysOption]\r\nPassword=\r\n");
    const TSysOption option = Loaded(sandbox);
    EXPECT_TRUE(option.PasswordMatches(""));
    EXPECT_FALSE(option.PasswordMatches("abcdef"));
}

// Integers may be hex ("0x1E" gives 30) or negative. Flags are read as integers: "true" is not a
// number and reads as false, while 2 reads as true.
TEST(SysOptionTest, ValueReadings) {
    Sandbox sandbox;
    sandbox.WriteFile("Option.ini",
                      "[SysOption]\r\nDoorlockPortNo=9000\r\nPolicePortNo=9001\r\n"
                      "[DoorlockOption]\r\nDelayMinutes=0x1E\r\nDelayMinutes2=-15\r\n"
                      "UseNativeDoorlockDb=true\r\nSaveDoorlockRecord=2\r\n");
    TSysOption option = Loaded(sandbox);
    EXPECT_EQ(option.DoorlockPortNo, 9000);
    EXPECT_EQ(option.PolicePortNo, 9001);
    EXPECT_EQ(option.DelayMinutes, 30);
    EXPECT_EQ(option.DelayMinutes2, -15);
    EXPECT_FALSE(option.UseNativeDoorlockDb);
    EXPECT_TRUE(option.SaveDoorlockRecord);

    // A value that is not a number falls back to the default, so "abc" gives 0.
    sandbox.WriteFile("Option.ini", "[DoorlockOption]\r\nDelayMinutes=abc\r\n");
    EXPECT_EQ(Loaded(sandbox).DelayMinutes, 0);
}

// Save rewrites the nine keys it owns in place and appends the missing ones after a section's
// existing keys. It writes flags as 1 or 0, so SaveDoorlockRecord=2 becomes 1. It keeps keys it
// doesn't own, such as PortName, and leaves a plain password unhashed.
TEST(SysOptionTest, SaveWritesItsNineKeysAndKeepsTheRest) {
    Sandbox sandbox;
    sandbox.WriteFile(
        "Option.ini",
        "[SysOption]\r\nPassword=plain\r\nDoorlockPortNo=9000\r\nPolicePortNo=9001\r\n"
        "[DoorlockOption]\r\nPortName=COM5\r\nSaveDoorlockRecord=2\r\n");
    Loaded(sandbox).Save();
    EXPECT_EQ(sandbox.ReadFile("Option.ini"),
              "[SysOption]\r\nPassword=plain\r\nDoorlockPortNo=9000\r\nPolicePortNo=9001\r\n"
              "MemberPortNo=8883\r\nScanPortNo=8881\r\n"
              "[DoorlockOption]\r\nPortName=COM5\r\nSaveDoorlockRecord=1\r\nDelayMinutes=0\r\n"
              "DelayMinutes2=0\r\nUseNativeDoorlockDb=0\r\n");
}

// The idle timeout, the connection cap and the client list default to 60, 200 and "". Surrounding
// quotes are removed from a value but the blanks inside them are kept.
TEST(SysOptionTest, ConnectionLimitsAreReadWithTheirDefaultsAndNeverWritten) {
    Sandbox sandbox;
    sandbox.WriteFile("Option.ini", "[SysOption]\r\n");
    const TSysOption defaults = Loaded(sandbox);
    EXPECT_EQ(defaults.IdleTimeoutSeconds, 60);
    EXPECT_EQ(defaults.MaxConnections, 200);
    EXPECT_EQ(defaults.AllowedClients, "");

    const std::string typed =
        "[SysOption]\r\nIdleTimeoutSeconds=0\r\nMaxConnections=50\r\n"
        "AllowedClients=\" 10.0.0.0/8, ::1 \"\r\n";
    sandbox.WriteFile("Option.ini", typed);
    const TSysOption option = Loaded(sandbox);
    EXPECT_EQ(option.IdleTimeoutSeconds, 0);
    EXPECT_EQ(option.MaxConnections, 50);
    EXPECT_EQ(option.AllowedClients, " 10.0.0.0/8, ::1 ");
    option.Save();
    // Save leaves these three keys exactly as typed, so the file still starts with the original
    // text.
    EXPECT_TRUE(sandbox.ReadFile("Option.ini").starts_with(typed));
}

// SetPassword stores a salted hash that does not contain the plain text. The hash survives Save
// and Load, and it matches only the exact input, not a case variant. The stored hash string itself
// does not match as a password.
TEST(SysOptionTest, SetPasswordStoresASaltedHashThatSurvivesARestart) {
    Sandbox sandbox;
    TSysOption option = Loaded(sandbox);
    option.SetPassword("新的 Pass");
    ASSERT_TRUE(option.Password.has_value());
    EXPECT_TRUE(IsStoredPasswordForm(*option.Password));
    EXPECT_EQ(option.Password->find("新的"), std::string::npos);
    option.Save();

    const TSysOption restarted = Loaded(sandbox);
    EXPECT_TRUE(IsStoredPasswordForm(*restarted.Password));
    EXPECT_TRUE(restarted.PasswordMatches("新的 Pass"));
    EXPECT_FALSE(restarted.PasswordMatches("新的 pass"));
    EXPECT_FALSE(restarted.PasswordMatches(*restarted.Password));

    // Setting the same password on a copy gives a different stored string because each call uses a
    // new salt.
    TSysOption again = restarted;
    again.SetPassword("新的 Pass");
    EXPECT_NE(again.Password, restarted.Password);  // fresh salt
}

}  // namespace
