// The request files of docs/examples/, sent with the real doorlock-client to a real doorlockd with
// the simulated encoder, must get exactly the replies kept beside them, so that what the protocol
// reference shows is what the server does.

#include "support/ChildProcess.h"
#include "support/ProgramFolder.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kExamplesDir = DOORLOCK_EXAMPLES_DIR;

// One example: its request file (NAME.xml, the reply in NAME.reply.xml), and the examples sent
// before it on the same server. Every example starts from a fresh simulated encoder, a blank card
// whose first written number is 1001, so the card numbers in the replies are always the same; a
// DoorResponse holds no time.
struct Example {
    std::string name;
    std::vector<std::string> before;
};

void PrintTo(const Example& example, std::ostream* out) {
    *out << example.name;
}

const Example kExamples[] = {
    {"issue-card", {}},
    {"issue-card-copy", {"issue-card"}},  // a duplicate of the card issued just before
    {"read-card", {"issue-card"}},
    {"erase-card", {"issue-card"}},
};

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class ProtocolExamplesTest : public testing::TestWithParam<Example> {
protected:
    ProtocolExamplesTest() {
        folder.WriteFile("Option.ini",
                         "[SysOption]\r\nDoorlockPortNo=" + std::to_string(port) + "\r\n");
    }

    // What doorlock-client prints for the example file (the reply and a line end); its exit
    // status goes to status.
    std::string Send(const std::string& name, int& status) {
        ChildProcess client(
            DOORLOCK_BIN_DIR "/doorlock-client",
            {"--port", std::to_string(port), "send", (kExamplesDir / (name + ".xml")).string()});
        status = client.Wait();
        EXPECT_EQ(client.Errors(), "") << name;
        return client.Output();
    }

    unsigned short port = FreePort();
    ProgramFolder folder{"doorlockd", "liblockdll.so", "Install.ini", "Client.db"};
};

TEST_P(ProtocolExamplesTest, ServerGivesTheReplyKeptBesideTheRequest) {
    const Example& example = GetParam();
    ChildProcess daemon(folder.Path("doorlockd"));
    ASSERT_EQ(daemon.ReadLine(), "门锁接口监听服务器已经启动...");
    int status = 0;
    for (const std::string& first : example.before) {
        Send(first, status);
        EXPECT_EQ(status, 0) << first;
    }
    const std::string reply = Send(example.name, status);
    EXPECT_EQ(reply, ReadText(kExamplesDir / (example.name + ".reply.xml")));
    const bool succeeded = reply.find("<ResultCode>200</ResultCode>") != std::string::npos;
    EXPECT_EQ(status, succeeded ? 0 : 1);
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.Wait(), 0) << daemon.Errors();
}

INSTANTIATE_TEST_SUITE_P(Examples, ProtocolExamplesTest, testing::ValuesIn(kExamples),
                         [](const testing::TestParamInfo<Example>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// A request file added to the folder is a case of the test above, and has its reply.
TEST(ProtocolExamplesFolderTest, EveryRequestFileIsACaseWithItsReply) {
    std::set<std::string> requests, replies, cases;
    for (const auto& entry : std::filesystem::directory_iterator(kExamplesDir)) {
        const std::string file = entry.path().filename().string();
        if (file.ends_with(".reply.xml")) {
            replies.insert(file.substr(0, file.size() - std::string(".reply.xml").size()));
        } else if (file.ends_with(".xml")) {
            requests.insert(file.substr(0, file.size() - std::string(".xml").size()));
        }
    }
    for (const Example& example : kExamples) {
        cases.insert(example.name);
    }
    EXPECT_EQ(requests, cases);
    EXPECT_EQ(replies, cases);
}

}  // namespace
