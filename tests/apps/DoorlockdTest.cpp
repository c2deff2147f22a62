#include "host/CodePage.h"
#include "support/ChildProcess.h"
#include "support/ProgramFolder.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

namespace {

// What a log folder holds, decoded from GBK: all .LOG files run together.
std::string LogText(const Sandbox& folder) {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Dir())) {
        if (entry.path().extension() == ".LOG") {
            text += GbkToUtf8(folder.ReadFile(entry.path().filename().string()));
        }
    }
    return text;
}

class DoorlockdTest : public testing::Test {
protected:
    DoorlockdTest() {
        folder.WriteFile("Option.ini", "[SysOption]\r\nDoorlockPortNo=" + std::to_string(port) + "\r\n");
    }

    unsigned short port = FreePort();
    ProgramFolder folder{"doorlockd", "liblockdll.so", "Install.ini", "Client.db"};
};

TEST_F(DoorlockdTest, StartsServesAndStopsInOrderOnEachStopSignal) {
    for (int signal : {SIGTERM, SIGINT}) {
        ChildProcess daemon(folder.Path("doorlockd"));
        EXPECT_EQ(daemon.ReadLine(), "门锁接口监听服务器已经启动...");
        TestClient idle(port);  // a connection that never sends must not hold up the stop
        Exchange(port, std::string("<DoorRequest type=\"ReadCard\"/>") + '\0');
        daemon.Signal(signal);
        EXPECT_EQ(daemon.ReadLine(), "接口监听服务器已经停止。");
        EXPECT_EQ(daemon.Wait(), 0) << daemon.Errors();
        EXPECT_EQ(idle.ReadToEnd(), "");
    }
    EXPECT_NE(LogText(folder).find("收到消息: \r\n<DoorRequest type=\"ReadCard\"/>"), std::string::npos);
}

TEST_F(DoorlockdTest, OpensTheEncoderAtStartAndClosesItAfterTheServer) {
    ChildProcess daemon(folder.Path("doorlockd"));
    EXPECT_EQ(daemon.ReadLine(), "门锁接口监听服务器已经启动...");
    EXPECT_NE(LogText(folder).find("初始化成功: COM1\r\n"), std::string::npos);
    EXPECT_EQ(folder.ReadFile("EncoderSim.log"), "StartSession_v2\t1\t9\t286c6f63616c29\t537973\t00000000\n");
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.ReadLine(), "接口监听服务器已经停止。");
    EXPECT_EQ(daemon.Wait(), 0);
    EXPECT_EQ(folder.ReadFile("EncoderSim.log"),
              "StartSession_v2\t1\t9\t286c6f63616c29\t537973\t00000000\nEndSession\t00000000\n");
}

TEST_F(DoorlockdTest, DoesNotStartWithoutTheEncoderLibrary) {
    std::filesystem::remove(folder.Path("liblockdll.so"));
    ChildProcess daemon(folder.Path("doorlockd"));
    EXPECT_EQ(daemon.Wait(), 127);  // the loader refuses the program
    EXPECT_NE(daemon.Errors().find("liblockdll.so"), std::string::npos);
    EXPECT_EQ(daemon.Output(), "");
}

TEST_F(DoorlockdTest, TakenPortEndsWithStatusOneAndSaysWhy) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);

    ChildProcess daemon(folder.Path("doorlockd"));
    EXPECT_EQ(daemon.Wait(), 1);
    close(listener);
    EXPECT_EQ(daemon.Errors(), "Could not bind socket. Address and port are already in use.\n");
    EXPECT_EQ(daemon.Output(), "");
    EXPECT_NE(LogText(folder).find("Could not bind socket. Address and port are already in use."),
              std::string::npos);
}

TEST_F(DoorlockdTest, LogsWhenNoAdministratorPasswordIsInForce) {
    std::filesystem::remove(folder.Path("Install.ini"));
    ChildProcess daemon(folder.Path("doorlockd"));
    EXPECT_EQ(daemon.ReadLine(), "门锁接口监听服务器已经启动...");
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.Wait(), 0);
    EXPECT_NE(LogText(folder).find("未设置管理员密码"), std::string::npos);
}

}  // namespace
