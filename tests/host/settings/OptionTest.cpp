#include "host/settings/Option.h"

#include "host/settings/ProfileFile.h"
#include "host/settings/SysOption.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

namespace {

TEST(OptionTest, DefaultsWithoutFileAndFileNotCreated) {
    Sandbox sandbox;
    TOption option(sandbox.Path("Option.ini"));
    option.Load();
    EXPECT_EQ(option.PortName, "COM1");
    EXPECT_EQ(option.SoftwareName, "CHS");
    EXPECT_EQ(option.VersionName, "V91");
    EXPECT_EQ(option.Server, "(local)");
    EXPECT_EQ(option.CommonGate, "");
    EXPECT_EQ(option.PortIndex(), 1);
    EXPECT_EQ(option.SoftwareCode(), 1);
    EXPECT_EQ(option.VersionCode(), 9);
    EXPECT_FALSE(sandbox.Exists("Option.ini"));
}

TEST(OptionTest, LoadsStoredValuesQuotesRemoved) {
    Sandbox sandbox;
    sandbox.WriteFile(
        "Option.ini",
        "[DoorlockOption]\r\nPortName=USB\r\nSoftwareName=FHS-MB\r\nVersionName=V84\r\n"
        "Server=\"HOTEL-PC\"\r\nCommonGate=05\r\n");
    TOption option(sandbox.Path("Option.ini"));
    option.Load();
    EXPECT_EQ(option.Server, "HOTEL-PC");
    EXPECT_EQ(option.CommonGate, "05");
    EXPECT_EQ(option.PortIndex(), 0);
    EXPECT_EQ(option.SoftwareCode(), 6);
    EXPECT_EQ(option.VersionCode(), 8);
}

TEST(OptionTest, NameMappings) {
    TOption option("unused");
    const std::pair<const char*, int32_t> ports[] = {
        {"USB", 0},   {"COM1", 1}, {"COM2", 2},  {"COM3", 3}, {"COM4", 4},
        {"COM5", 5},  {"COM6", 6}, {"COM7", 7},  {"COM8", 8}, {"com1", -1},
        {"COM9", -1}, {"", -1},    {" COM1", -1}};
    for (const auto& [name, index] : ports) {
        option.PortName = name;
        EXPECT_EQ(option.PortIndex(), index) << name;
    }
    const std::pair<const char*, int32_t> software[] = {{"CHS", 1},  {"FHS", 2}, {"FHS-B", 3},
                                                        {"THS", 4},  {"MHS", 5}, {"FHS-MB", 6},
                                                        {"chs", -1}, {"", -1}};
    for (const auto& [name, code] : software) {
        option.SoftwareName = name;
        EXPECT_EQ(option.SoftwareCode(), code) << name;
    }
    for (const char* version : {"V84", "v91", "", "V91 "}) {
        option.VersionName = version;
        EXPECT_EQ(option.VersionCode(), 8) << version;
    }
}

TEST(OptionTest, SaveWritesCommonGateAsDoubleZeroAndKeepsTheField) {
    for (const char* gate : {"", "07", "ABC"}) {
        Sandbox sandbox;
        TOption option(sandbox.Path("Option.ini"));
        option.Load();
        option.CommonGate = gate;
        option.Save();
        EXPECT_EQ(option.CommonGate, gate);
        EXPECT_EQ(sandbox.ReadFile("Option.ini"),
                  "[DoorlockOption]\r\nPortName=COM1\r\nSoftwareName=CHS\r\nVersionName=V91\r\n"
                  "Server=(local)\r\nCommonGate=00\r\n");
        TOption restarted(sandbox.Path("Option.ini"));
        restarted.Load();
        EXPECT_EQ(restarted.CommonGate, "00");
    }
}

TEST(OptionTest, EachClassSavesOnlyItsOwnKeys) {
    Sandbox sandbox;
    const std::string original =
        "[DoorlockOption]\r\nPortName=COM3\r\nDelayMinutes=15\r\nDelayMinutes2=20\r\n"
        "UseNativeDoorlockDb=true\r\nSaveDoorlockRecord=1\r\n";
    sandbox.WriteFile("Option.ini", original);

    TOption option(sandbox.Path("Option.ini"));
    option.Load();
    TSysOption sysOption(sandbox.Path("Option.ini"));
    sysOption.Load();
    sysOption.DelayMinutes = 99;  // in memory only: TOption's save must not write it
    option.PortName = "COM4";
    option.Save();
    const ProfileFile file(sandbox.Path("Option.ini"));
    EXPECT_EQ(file.ReadValue("DoorlockOption", "DelayMinutes"), "15");
    EXPECT_EQ(file.ReadValue("DoorlockOption", "UseNativeDoorlockDb"), "true");
    EXPECT_EQ(file.ReadValue("DoorlockOption", "PortName"), "COM4");

    option.PortName = "COM8";  // in memory only: TSysOption's save must not write it
    sysOption.Save();
    EXPECT_EQ(file.ReadValue("DoorlockOption", "PortName"), "COM4");
    EXPECT_EQ(file.ReadValue("DoorlockOption", "DelayMinutes"), "99");
}

TEST(OptionTest, SaveToUnwritableFolderReportsThePath) {
    Sandbox sandbox;
    TOption option(sandbox.Path("gone/Option.ini"));
    option.Load();
    EXPECT_THROW(
        {
            try {
                option.Save();
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(),
                             ("Unable to write to " + sandbox.Path("gone/Option.ini")).c_str());
                throw;
            }
        },
        std::runtime_error);
}

}  // namespace
