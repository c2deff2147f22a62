#include "host/SettingsCheck.h"

#include "host/settings/FiasOption.h"
#include "host/settings/Option.h"
#include "host/settings/StoreOption.h"
#include "host/settings/SysOption.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

struct SettingsCase {
    const char* name;
    std::string file;
    std::vector<std::string> findings;  // without the leading path of the file
};

class SettingsCheckTest : public testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsCheckTest, NamesWhatCannotBeUsedAndWhatIsTakenInstead) {
    Sandbox sandbox;
    sandbox.WriteFile("Option.ini", GetParam().file);
    std::vector<std::string> expected;
    for (const std::string& finding : GetParam().findings) {
        expected.push_back(sandbox.Path("Option.ini") + " " + finding);
    }
    EXPECT_EQ(CheckSettings(sandbox.Path("Option.ini")), expected);
}

INSTANTIATE_TEST_SUITE_P(
    BadValues, SettingsCheckTest,
    testing::Values(
        SettingsCase{"usable",
                     "[SysOption]\r\nDoorlockPortNo=0x22B6\r\nPassword=x\r\nMaxConnections=5\r\n"
                     "AllowedClients=10.0.0.0/8, ::1\r\n[doorlockoption]\r\nPortName=USB\r\n"
                     "SoftwareName=FHS-B\r\nVersionName=V84\r\nDelayMinutes=-5\r\n"
                     "SaveDoorlockRecord=1\r\n; a comment\r\n",
                     {}},
        SettingsCase{
            "ports",
            "[SysOption]\r\nDoorlockPortNo=88x6\r\nPolicePortNo=70000\r\nMemberPortNo=\r\n",
            {"[SysOption] DoorlockPortNo=88x6: 不是端口号, 按 8886 执行",
             "[SysOption] PolicePortNo=70000: 不在 0-65535 之内, 服务器无法在此端口监听",
             "[SysOption] MemberPortNo=: 不是端口号, 按 8883 执行"}},
        SettingsCase{"switches and minutes",
                     "[DoorlockOption]\r\nSaveDoorlockRecord=yes\r\nUseNativeDoorlockDb=2\r\n"
                     "DelayMinutes=ten\r\n",
                     {"[DoorlockOption] SaveDoorlockRecord=yes: 不是 0 或 1, 按 0 执行",
                      "[DoorlockOption] UseNativeDoorlockDb=2: 不是 0 或 1, 按 1 执行",
                      "[DoorlockOption] DelayMinutes=ten: 不是分钟数, 按 0 执行"}},
        SettingsCase{
            "encoder names",
            "[DoorlockOption]\r\nPortName=com1\r\nSoftwareName=XYZ\r\nVersionName=V90\r\n",
            {"[DoorlockOption] PortName=com1: 不是 USB 或 COM1-COM8 (区分大小写), 编码器会拒绝",
             "[DoorlockOption] SoftwareName=XYZ: 不是 CHS, FHS, FHS-B, THS, MHS, FHS-MB 之一 "
             "(区分大小写), 编码器会拒绝",
             "[DoorlockOption] VersionName=V90: 不是 V91 或 V84, 按版本代码 8 打开编码器"}},
        SettingsCase{
            "connections",
            "[SysOption]\r\nIdleTimeoutSeconds=-1\r\nMaxConnections=0\r\n"
            "AllowedClients=10.0.0.300, pms\r\n",
            {"[SysOption] IdleTimeoutSeconds=-1: 不是秒数 (0 为不限), 按 60 执行",
             "[SysOption] MaxConnections=0: 不是正整数, 按 200 执行",
             "[SysOption] AllowedClients=10.0.0.300, pms: '10.0.0.300', 'pms' 不是地址或网段, "
             "已忽略; 没有可用的地址或网段, 不接受任何客户端"}},
        SettingsCase{"fias usable",
                     "[Fias]\r\nMode=1\r\nHost=pms.local\r\nPort=5010\r\nEncoding=gbk\r\n"
                     "EncoderId=1\r\nCheckOutTime=9:30\r\nBusySeconds=30\r\n"
                     "AliveSeconds=300\r\nRetrySeconds=1\r\n[FiasRooms]\r\n1201=01,12,01\r\n",
                     {}},
        SettingsCase{"fias",
                     "[Fias]\r\nMode=3\r\nPort=0\r\nEncoding=latin1\r\nCheckOutTime=25:00\r\n"
                     "BusySeconds=0\r\nAliveSeconds=600\r\nRetrySeconds=x\r\nHots=pms\r\n"
                     "[FiasRooms]\r\n1201=01-12-01\r\n",
                     {"[Fias] Mode=3: 不是 0, 1 或 2, 按 0 (关闭) 执行",
                      "[Fias] Port=0: 不是正整数, 按 5010 执行",
                      "[Fias] Encoding=latin1: 不是 UTF-8 或 GBK, 按 UTF-8 执行",
                      "[Fias] CheckOutTime=25:00: 不是 HH:MM, 按 12:00 执行",
                      "[Fias] BusySeconds=0: 不是正整数, 按 15 执行",
                      "[Fias] AliveSeconds=600: 超过 300, 按 300 执行",
                      "[Fias] RetrySeconds=x: 不是正整数, 按 5 执行",
                      "[Fias] Hots=pms: 未知的键 (拼写错误?), 不起作用",
                      "[FiasRooms] 1201=01-12-01: 不是 楼栋,楼层,房间 (例如 01,12,01), 不起作用"}},
        SettingsCase{"store usable",
                     "[Store]\r\nEngine=PostgreSQL\r\nConnection=host=db1 dbname=doorlock "
                     "user=desk1 sslmode=verify-full passfile=/etc/doorlock/pgpass\r\n",
                     {}},
        SettingsCase{"store engine",
                     "[Store]\r\nEngine=mysql\r\n",
                     {"[Store] Engine=mysql: 不是 sqlite 或 postgresql, 按 sqlite 执行"}},
        // A password in a connection string, in any of libpq's forms, is refused and never shown.
        SettingsCase{"store password",
                     "[Store]\r\nConnection=host=db1 password = 'se cret' dbname=doorlock\r\n"
                     "[Store]\r\nConnection=postgresql://desk1:secret@db1/doorlock\r\n",
                     {"[Store] Connection=***: 含有密码, 不使用: 密码不写在 Option.ini 中, 请放入 "
                      "libpq 的密码文件 (~/.pgpass, 或连接串中的 passfile=文件)",
                      "[Store] Connection=***: 重复, 不起作用 (以前面的为准)"}},
        // A typo, a key outside any section, a repeated key or section: read never, so named.
        // The password's value is never shown.
        SettingsCase{"typos",
                     "Stray=1\r\n[SysOption]\r\nDoorlockPort=8886\r\nPassword=a\r\nPASSWORD=b\r\n"
                     "[Sysoptoin]\r\nx=1\r\ny=2\r\n[SysOption]\r\nDoorlockPortNo=1\r\n",
                     {"Stray=1: 不在任何节中, 不起作用",
                      "[SysOption] DoorlockPort=8886: 未知的键 (拼写错误?), 不起作用",
                      "[SysOption] PASSWORD=***: 重复, 不起作用 (以前面的为准)",
                      "[Sysoptoin]: 未知的节 (拼写错误?), 其中的设置不起作用",
                      "[SysOption] DoorlockPortNo=1: 重复, 不起作用 (以前面的为准)"}}),
    [](const testing::TestParamInfo<SettingsCase>& info) {
        std::string name = info.param.name;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

TEST(SettingsCheckTest, MissingFileHasNothingToReport) {
    Sandbox sandbox;
    EXPECT_TRUE(CheckSettings(sandbox.Path("Option.ini")).empty());
}

TEST(SettingsCheckTest, SettingsInForceShowThePasswordOnlyAsSet) {
    Sandbox sandbox;
    sandbox.WriteFile("Option.ini",
                      "[SysOption]\r\nPassword=Secret\r\nMaxConnections=-3\r\n"
                      "[DoorlockOption]\r\nPortName=USB\r\n"
                      "[Store]\r\nEngine=postgresql\r\nConnection=host=db1 password=Secret\r\n");
    TOption option(sandbox.Path("Option.ini"));
    option.Load();
    TSysOption sysOption(sandbox.Path("Option.ini"));
    sysOption.Load();
    TFiasOption fias(sandbox.Path("Option.ini"));
    fias.Load();
    TStoreOption store(sandbox.Path("Option.ini"));
    store.Load();
    const std::vector<std::string> lines = SettingsInForce(option, sysOption, fias, store);
    EXPECT_EQ(lines.front(), "[SysOption] Password=(已设置)");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[SysOption] MaxConnections=200"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[DoorlockOption] PortName=USB"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[Store] Engine=postgresql"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[Store] Connection=(含有密码, 不使用)"),
              lines.end());
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("Secret"), std::string::npos) << line;
    }
}

}  // namespace
