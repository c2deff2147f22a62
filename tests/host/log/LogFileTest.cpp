#include "host/log/LogFile.h"

#include "support/LogLines.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace {

const TDateTime kMorning = EncodeDateTime({2008, 12, 1, 9, 5, 7});

TEST(LogFileTest, FileIsNamedAfterTheStartDay) {
    EXPECT_EQ(TLogFile::FileNameFor("/opt/lock/", kMorning), "/opt/lock/20081201.LOG");
}

TEST(LogFileTest, LinesAreStampedInGbkWithCrLf) {
    Sandbox sandbox;
    const TFixedClock clock(kMorning);
    TLogFile log(sandbox.Path("20081201.LOG"), clock);
    EXPECT_FALSE(sandbox.Exists("20081201.LOG"));
    log.WriteLog("销卡成功");
    log.WriteLog("");
    log.WriteLog("收到消息: \r\n<a/>\r\nlast");
    EXPECT_EQ(sandbox.ReadFile("20081201.LOG"),
              "2008-12-01 09:05:07 \xCF\xFA\xBF\xA8\xB3\xC9\xB9\xA6\r\n"
              "2008-12-01 09:05:07 \r\n"
              "2008-12-01 09:05:07 \xCA\xD5\xB5\xBD\xCF\xFB\xCF\xA2: \r\n<a/>\r\nlast\r\n");
}

TEST(LogFileTest, LaterInstancesAppendAndKeepTheStartDayName) {
    Sandbox sandbox;
    {
        const TFixedClock clock(kMorning);
        TLogFile(sandbox.Path("20081201.LOG"), clock).WriteLog("first run");
    }
    // A process started the day before goes on writing into its start day's file.
    const TFixedClock afterMidnight(EncodeDateTime({2008, 12, 2, 0, 0, 1}));
    TLogFile(sandbox.Path("20081201.LOG"), afterMidnight).WriteLog("second run");
    EXPECT_EQ(sandbox.ReadFile("20081201.LOG"),
              "2008-12-01 09:05:07 first run\r\n2008-12-02 00:00:01 second run\r\n");
}

// A clock the test moves on.
class SteppedClock final : public TClock {
public:
    explicit SteppedClock(TDateTime now) : now_(now) {}
    TDateTime Now() const override { return now_; }
    void Set(TDateTime now) { now_ = now; }

private:
    TDateTime now_;
};

TEST(LogFileTest, DailyFilesSwitchAtTheFirstLineAfterMidnight) {
    Sandbox sandbox;
    SteppedClock clock(EncodeDateTime({2008, 12, 1, 23, 59, 59}));
    TLogFile log(TLogFile::DailyFiles{}, sandbox.Dir(), clock);
    log.WriteLog("before midnight");
    clock.Set(EncodeDateTime({2008, 12, 2, 0, 0, 0}));
    log.WriteLog("at midnight");
    clock.Set(EncodeDateTime({2008, 12, 2, 8, 0, 0}));
    log.WriteLog("next morning");
    // A clock set back (the operator mends the time) goes back to that day's file.
    clock.Set(EncodeDateTime({2008, 12, 1, 23, 59, 59}));
    log.WriteLog("set back");
    EXPECT_EQ(sandbox.ReadFile("20081201.LOG"),
              "2008-12-01 23:59:59 before midnight\r\n2008-12-01 23:59:59 set back\r\n");
    EXPECT_EQ(sandbox.ReadFile("20081202.LOG"),
              "2008-12-02 00:00:00 at midnight\r\n2008-12-02 08:00:00 next morning\r\n");
}

TEST(LogFileTest, UnwritableFolderDropsLinesSilently) {
    Sandbox sandbox;
    TLogFile log(sandbox.Path("missing/20081201.LOG"));
    EXPECT_NO_THROW(log.WriteLog("lost"));
    EXPECT_FALSE(sandbox.Exists("missing"));
}

// A file that may not grow past a limit fails writes the way a full disk does: part of a
// write lands, then the rest is refused.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    sighandler_t previousHandler_;
};

TEST(LogFileTest, LineTheDiskHasNoRoomForIsTakenBackWhole) {
    Sandbox sandbox;
    const TFixedClock clock(kMorning);
    TLogFile log(sandbox.Path("20081201.LOG"), clock);
    log.WriteLog("first");
    {
        const FileSizeLimit full(sandbox.ReadFile("20081201.LOG").size() + 10);
        log.WriteLog("a line longer than the room that is left");
    }
    log.WriteLog("after");
    EXPECT_EQ(sandbox.ReadFile("20081201.LOG"),
              "2008-12-01 09:05:07 first\r\n2008-12-01 09:05:07 after\r\n");
}

// An administrator who moves the log away or deletes it finds the next lines under its name again.
TEST(LogFileTest, MovedOrDeletedFileIsStartedAfreshUnderItsName) {
    Sandbox sandbox;
    const TFixedClock clock(kMorning);
    TLogFile log(sandbox.Path("20081201.LOG"), clock);
    log.WriteLog("before the move");
    std::filesystem::rename(sandbox.Path("20081201.LOG"), sandbox.Path("old.LOG"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    log.WriteLog("after the move");
    std::filesystem::remove(sandbox.Path("20081201.LOG"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    log.WriteLog("after the deletion");
    EXPECT_EQ(sandbox.ReadFile("old.LOG"), "2008-12-01 09:05:07 before the move\r\n");
    EXPECT_EQ(sandbox.ReadFile("20081201.LOG"), "2008-12-01 09:05:07 after the deletion\r\n");
}

// Several threads of two processes write at once: every line arrives whole, none is lost.
TEST(LogFileTest, ConcurrentWritersFromTwoProcessesLoseAndTearNothing) {
    Sandbox sandbox;
    const std::string path = sandbox.Path("shared.LOG");
    constexpr int kThreads = 4;
    constexpr int kLines = 250;
    const auto writeAll = [&](char process) {
        TLogFile log(path);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&log, process, t] {
                for (int i = 0; i < kLines; ++i) {
                    log.WriteLog(std::string(1, process) + "-" + std::to_string(t) + "-" +
                                 std::to_string(i) + " " + std::string(200, 'x'));
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        writeAll('B');
        _exit(0);
    }
    writeAll('A');
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d ([AB]-\d-\d+) x{200})");
    std::set<std::string> seen;
    std::string rest;
    const std::vector<std::string> lines = CrLfLines(sandbox.ReadFile("shared.LOG"), &rest);
    EXPECT_EQ(rest, "") << "text after the last CR LF";
    for (const std::string& text : lines) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(text, match, line)) << text;
        EXPECT_TRUE(seen.insert(match[1]).second) << "twice: " << match[1];
    }
    EXPECT_EQ(seen.size(), size_t{2 * kThreads * kLines});
}

}  // namespace
