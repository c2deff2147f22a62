/*
 * Tests the service settings editor: loading values in kServiceSettings order, checking one
 * changed value as start-up would, and saving only what changed. Each test works on Option.ini in
 * its own sandbox, and With loads the file's current values and replaces one of them.
 */
#include "admin/ServiceSettings.h"

#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Throws for a key that is not in kServiceSettings, so a misspelt key fails the test rather than
// indexing past the list.
size_t IndexOf(const char* key) {
    for (size_t i = 0; i < kServiceSettings.size(); ++i) {
        if (std::string(kServiceSettings[i].key) == key) {
            return i;
        }
    }
    throw std::out_of_range(key);
}

class ServiceSettingsTest : public testing::Test {
protected:
    std::string File() const { return sandbox.Path("Option.ini"); }

    ServiceSettingValues With(const char* key, const std::string& value) {
        ServiceSettingValues values = LoadServiceSettings(File());
        values[IndexOf(key)] = value;
        return values;
    }

    Sandbox sandbox;
};

TEST_F(ServiceSettingsTest, ShowsWhatTheServiceTakesAndDefaultsForAMissingFile) {
    ServiceSettingValues values = LoadServiceSettings(File());
    EXPECT_EQ(values[IndexOf("DoorlockPortNo")], "8886");
    EXPECT_EQ(values[IndexOf("SaveDoorlockRecord")], "0");
    EXPECT_EQ(values[IndexOf("Mode")], "0");
    EXPECT_EQ(values[IndexOf("CheckOutTime")], "12:00");

    // A bad MaxConnections shows the value taken instead, the encoding is upper-cased, and a time
    // is padded, so 9:30 shows as 09:30.
    sandbox.WriteFile("Option.ini",
                      "[SysOption]\r\nDoorlockPortNo=9000\r\nMaxConnections=-3\r\n"
                      "[Fias]\r\nMode=2\r\nEncoding=gbk\r\nCheckOutTime=9:30\r\n");
    values = LoadServiceSettings(File());
    EXPECT_EQ(values[IndexOf("DoorlockPortNo")], "9000");
    EXPECT_EQ(values[IndexOf("MaxConnections")], "200");  // what is taken instead
    EXPECT_EQ(values[IndexOf("Mode")], "2");
    EXPECT_EQ(values[IndexOf("Encoding")], "GBK");
    EXPECT_EQ(values[IndexOf("CheckOutTime")], "09:30");
}

TEST_F(ServiceSettingsTest, RefusesWhatTheCheckAtStartUpWouldReport) {
    struct Case {
        const char* key;
        std::string value;
        std::string problem;  // empty: none
    };
    // A connection string that holds a password is refused, and it is shown masked in the problem
    // text.
    const Case cases[] = {
        {"DoorlockPortNo", "9000", ""},
        {"DoorlockPortNo", "abc", "[SysOption] DoorlockPortNo=abc: 不是端口号, 按 8886 执行"},
        {"DoorlockPortNo", "70000",
         "[SysOption] DoorlockPortNo=70000: 不在 0-65535 之内, 服务器无法在此端口监听"},
        {"DoorlockPortNo", "", "[SysOption] DoorlockPortNo=: 不是端口号, 按 8886 执行"},
        {"SaveDoorlockRecord", "2",
         "[DoorlockOption] SaveDoorlockRecord=2: 不是 0 或 1, 按 0 执行"},
        {"AllowedClients", "10.0.0.0/8, nowhere",
         "[SysOption] AllowedClients=10.0.0.0/8, nowhere: 'nowhere' 不是地址或网段, 已忽略"},
        {"CheckOutTime", "25:00", "[Fias] CheckOutTime=25:00: 不是 HH:MM, 按 12:00 执行"},
        {"Host", "", ""},
        {"Engine", "postgresql", ""},
        {"Engine", "mysql", "[Store] Engine=mysql: 不是 sqlite 或 postgresql, 按 sqlite 执行"},
        {"Connection", "host=db dbname=hotel", ""},
        {"Connection", "host=db password=secret",
         "[Store] Connection=***: 含有密码, 不使用: 密码不写在 Option.ini 中, 请放入 libpq "
         "的密码文件 "
         "(~/.pgpass, 或连接串中的 passfile=文件)"},
    };
    for (const Case& c : cases) {
        // Each case changes one value; a refused value must give exactly one problem, at that
        // key's index, with the file path and a space in front of its text.
        const auto problems = CheckServiceSettings(File(), With(c.key, c.value));
        if (c.problem.empty()) {
            EXPECT_TRUE(problems.empty())
                << c.key << "=" << c.value << ": " << problems.front().text;
        } else {
            ASSERT_EQ(problems.size(), 1u) << c.key << "=" << c.value;
            EXPECT_EQ(problems.front().index, IndexOf(c.key));
            EXPECT_EQ(problems.front().text, File() + " " + c.problem);
        }
    }
}

TEST_F(ServiceSettingsTest, SavesOnlyChangesKeepsTheRestAndSaysWhatWaitsForARestart) {
    const std::string before =
        "; the front desk\r\n[SysOption]\r\nPassword=secret\r\nDoorlockPortNo=8886\r\n"
        "[DoorlockOption]\r\nPortName=COM2\r\n";
    sandbox.WriteFile("Option.ini", before);
    TSysOption sysOption(File());
    sysOption.Load();

    // DoorlockPortNo and the FIAS Port decide where the service listens or connects, so only they
    // come back as waiting for a restart.
    ServiceSettingValues values = With("DoorlockPortNo", "9000");
    values[IndexOf("DelayMinutes")] = "15";
    values[IndexOf("SaveDoorlockRecord")] = "1";
    values[IndexOf("Port")] = "5020";
    EXPECT_EQ(SaveServiceSettings(sysOption, values),
              (std::vector<std::string>{"[SysOption] DoorlockPortNo", "[Fias] Port"}));

    // The leading comment and the untouched keys stay as they were; new keys are appended to their
    // section, and the missing [Fias] section is added.
    EXPECT_EQ(sandbox.ReadFile("Option.ini"),
              "; the front desk\r\n[SysOption]\r\nPassword=secret\r\nDoorlockPortNo=9000\r\n"
              "[DoorlockOption]\r\nPortName=COM2\r\nDelayMinutes=15\r\nSaveDoorlockRecord=1\r\n"
              "[Fias]\r\nPort=5020\r\n");
    // Keys that take effect at once are copied into sysOption, while DoorlockPortNo keeps the
    // value the server listens on.
    EXPECT_EQ(sysOption.DelayMinutes, 15);  // in force for the next request
    EXPECT_TRUE(sysOption.SaveDoorlockRecord);
    EXPECT_EQ(sysOption.DoorlockPortNo, 8886);  // the server listens there until a restart

    const std::string saved = sandbox.ReadFile("Option.ini");
    // Saving the unchanged values reports nothing and leaves the file byte for byte the same.
    EXPECT_TRUE(SaveServiceSettings(sysOption, LoadServiceSettings(File())).empty());
    EXPECT_EQ(sandbox.ReadFile("Option.ini"), saved);
}

}  // namespace
