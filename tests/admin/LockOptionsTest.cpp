/*
 * Tests how stored lock options map to the dialog's list selections, and how applying the dialog's
 * fields stores them in memory and saves them.
 */
#include "admin/LockOptions.h"

#include "host/settings/ProfileFile.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

namespace {

TEST(LockOptionsTest, ListsSelectIgnoringCaseOrNothing) {
    TOption option("unused");
    const struct {
        const char* port;
        const char* software;
        int portIndex;
        int softwareIndex;
    } cases[] = {
        {"COM1", "CHS", 0, 0}, {"com2", "fhs-b", 1, 2},  {"USB", "XYZ", -1, -1},
        {"", "", -1, -1},      {"COM8", "FHS-MB", 7, 5},
    };
    // Matching ignores case, so com2 selects index 1; an unknown or empty name selects -1.
    for (const auto& c : cases) {
        option.PortName = c.port;
        option.SoftwareName = c.software;
        const LockOptionsFields fields = FieldsFromOption(option);
        EXPECT_EQ(fields.portIndex, c.portIndex) << c.port;
        EXPECT_EQ(fields.softwareIndex, c.softwareIndex) << c.software;
    }
}

TEST(LockOptionsTest, OkStoresTheControlsAndSavesTheGateAsDoubleZero) {
    Sandbox sandbox;
    TOption option(sandbox.Path("Option.ini"));
    option.Load();
    // A software index of -1 stores an empty name and port index 2 stores COM3; the gate stays 07
    // in memory but is saved as 00.
    ApplyLockOptions(option, {"HOTEL", -1, "V90", 2, "07"});
    EXPECT_EQ(option.Server, "HOTEL");
    EXPECT_EQ(option.SoftwareName, "");
    EXPECT_EQ(option.VersionName, "V90");
    EXPECT_EQ(option.PortName, "COM3");
    EXPECT_EQ(option.CommonGate, "07");
    EXPECT_EQ(ProfileFile(option.FileName).ReadValue("DoorlockOption", "CommonGate"), "00");
    EXPECT_EQ(ProfileFile(option.FileName).ReadValue("DoorlockOption", "SoftwareName"), "");
}

}  // namespace
