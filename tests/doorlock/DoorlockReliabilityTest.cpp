#include "support/ServiceFixture.h"

#include <mutex>
#include <regex>
#include <set>
#include <thread>

namespace {

class DoorlockReliabilityTest : public ServiceFixture {};

// Many PMS clients at once: every request is answered, every issue journalled exactly once with
// the number the encoder gave, every log line whole.
TEST_F(DoorlockReliabilityTest, SixtyFourClientsIssueReadAndEraseAtOnce) {
    Start("UseNativeDoorlockDb=1\r\nSaveDoorlockRecord=1\r\n");
    constexpr int kClients = 64;
    constexpr int kRounds = 4;
    static const std::regex cardNo("<ResultCode>(\\d+)</ResultCode>.*<CardNo>(-?\\d+)</CardNo>");

    std::mutex mutex;
    std::multiset<std::string> issuedNumbers;
    int issues = 0, unanswered = 0, failedIssues = 0;
    std::vector<std::thread> clients;
    for (int client = 0; client < kClients; ++client) {
        clients.emplace_back([&, client] {
            for (int round = 0; round < kRounds; ++round) {
                const std::string room = std::to_string(100 + client);
                const std::string replies[] = {
                    Send(IssueCardRequest(room, round % 2 ? "1" : "0")),
                    Send("<DoorRequest type=\"ReadCard\"/>"),
                    Send("<DoorRequest type=\"EraseCard\"/>"),
                };
                std::lock_guard lock(mutex);
                ++issues;
                for (const std::string& reply : replies) {
                    std::smatch match;
                    if (!std::regex_search(reply, match, cardNo)) {
                        ++unanswered;
                    } else if (&reply == &replies[0]) {
                        if (match[1] == "200") {
                            issuedNumbers.insert(match[2]);
                        } else {
                            ++failedIssues;
                        }
                    }
                }
            }
        });
    }
    for (auto& client : clients) {
        client.join();
    }

    EXPECT_EQ(unanswered, 0);
    EXPECT_EQ(failedIssues, 0);
    EXPECT_EQ(Query("select count(*) from T_IssueCardRecord"), (Rows{{std::to_string(issues)}}));

    // The journal holds exactly the numbers the replies carried, each once.
    std::multiset<std::string> journalled;
    for (const auto& row : Query("select CardNo from T_IssueCardRecord")) {
        journalled.insert(row[0]);
    }
    EXPECT_EQ(journalled, issuedNumbers);
    EXPECT_EQ(std::set<std::string>(issuedNumbers.begin(), issuedNumbers.end()).size(),
              issuedNumbers.size());

    // The encoder wrote one card per issue, numbered from 1001 on.
    int writes = 0;
    for (const std::string& line : EncoderJournal()) {
        writes += (line.starts_with("NewKey\t") || line.starts_with("DupKey\t")) &&
                  line.ends_with("\t00000000");
    }
    EXPECT_EQ(writes, issues);
    std::multiset<std::string> expected;
    for (int n = 0; n < issues; ++n) {
        expected.insert(std::to_string(1001 + n));
    }
    EXPECT_EQ(issuedNumbers, expected);

    // Every log line carries one stamp at its start and no other, or is the whole request that
    // follows "收到消息: ": nothing torn, nothing mixed.
    std::string rest;
    const std::vector<std::string> lines = CrLfLines(LogText(), &rest);
    static const std::regex stamped(
        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d (?:(?!\d{4}-\d\d-\d\d \d\d:\d\d:\d\d ).)*)");
    static const std::regex request(R"(<DoorRequest type="\w+"(/>|>.*</DoorRequest>))");
    std::string previous;
    for (const std::string& entry : lines) {
        const bool whole = std::regex_match(entry, stamped) ||
                           (previous.ends_with("收到消息: ") && std::regex_match(entry, request));
        ASSERT_TRUE(whole) << entry;
        previous = entry;
    }
    EXPECT_EQ(rest, "");
    EXPECT_GE(lines.size(), static_cast<size_t>(issues * 3 * 4));
}

}  // namespace
