#include "doorlock/PostgresRecordEngine.h"

#include "doorlock/DoorlockRecordManager.h"
#include "doorlock/PendingJournal.h"
#include "support/LogLines.h"
#include "support/PostgresServer.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

size_t CountEntries(const std::vector<std::string>& entries, const std::string& text) {
    return static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [&](const auto& e) {
        return e.find(text) != std::string::npos;
    }));
}

class PostgresRecordEngineTest : public testing::Test {
protected:
    PostgresRecordEngineTest() { server.CreateRecordStore(); }

    std::unique_ptr<TRecordEngine> Engine() {
        return std::make_unique<TPostgresRecordEngine>(server.Connection());
    }
    std::vector<std::string> Log() { return LogEntries(ReadLogText(folder.Path("test.LOG"))); }
    void Issue(const std::string& cardNo) {
        store.AddIssueCardRecord("", cardNo, "0101", 1, monday, monday, monday, false, "张三",
                                 monday);
    }

    PostgresServer server;
    Sandbox folder;
    TFixedClock clock{EncodeDateTime({2008, 12, 1, 9, 0, 0})};
    TLogFile log{folder.Path("test.LOG"), clock};
    TDoorlockRecordManager store{log};
    const TDateTime monday = EncodeDateTime({2008, 12, 1, 13, 30, 0});
};

TEST_F(PostgresRecordEngineTest, RowsWaitWhileTheServerIsDownAndGoInInOrderWhenItIsBack) {
    store.Open(Engine(), folder.Path("Client.db.pending"));
    Issue("1001");
    server.Stop();
    Issue("1002");
    Issue("1003");
    EXPECT_EQ(store.GetLastCheckInTime("0101"), 0);  // answered as a failed lookup
    EXPECT_EQ(folder.ReadLines("Client.db.pending").size(), 2u);
    EXPECT_EQ(store.PendingRows(), 2u);

    server.Start();
    Issue("1004");  // reconnects by itself; the waiting rows go first
    EXPECT_EQ(server.Query("select CardNo from T_IssueCardRecord order by RowNo"),
              (Rows{{"1001"}, {"1002"}, {"1003"}, {"1004"}}));
    EXPECT_FALSE(folder.Exists("Client.db.pending"));
    EXPECT_EQ(store.PendingRows(), 0u);

    const std::vector<std::string> entries = Log();
    const std::string storeName = PostgresStoreName(server.Connection());
    EXPECT_NE(storeName.find("dbname=doorlock"), std::string::npos);
    EXPECT_EQ(CountEntries(entries, "记录库 " + storeName + " 连接中断"), 1u);
    EXPECT_EQ(CountEntries(entries, "记录库 " + storeName + " 已恢复连接"), 1u);
    EXPECT_EQ(CountEntries(entries, "中的 2 条发卡记录已写入记录库"), 1u);
}

// A server that is down when the service starts: the service runs on, and the log says when the
// store is reached.
TEST_F(PostgresRecordEngineTest, StoreDownAtTheStartIsReachedLater) {
    server.Stop();
    EXPECT_THROW(store.Open(Engine(), folder.Path("Client.db.pending")), std::runtime_error);
    Issue("1001");
    EXPECT_EQ(store.PendingRows(), 1u);
    server.Start();
    EXPECT_FALSE(store.HasRoom("0101"));
    EXPECT_EQ(server.Query("select CardNo from T_IssueCardRecord"), (Rows{{"1001"}}));
    EXPECT_EQ(CountEntries(Log(), "已恢复连接"), 1u);
}

// A crash kept the pending file after its rows went in, and another desk has written since: the
// rows are not written twice.
TEST_F(PostgresRecordEngineTest, RowsAlreadyInTheStoreAreNotAddedTwiceWhateverCameAfter) {
    store.Open(Engine(), folder.Path("Client.db.pending"));
    Issue("1001");
    Issue("1002");
    server.Query("insert into T_IssueCardRecord(CardNo, OpratingTime) values ('2001', now())");
    std::string lines;
    for (const char* card : {"1001", "1002"}) {
        lines += FormatPendingLine(
                     {"", card, "0101", 1, monday, monday, monday, false, "张三", monday}) +
                 "\n";
    }
    folder.WriteFile("Client.db.pending", lines);
    store.Open(Engine(), folder.Path("Client.db.pending"));  // as at the next start
    EXPECT_EQ(server.Query("select CardNo from T_IssueCardRecord order by RowNo"),
              (Rows{{"1001"}, {"1002"}, {"2001"}}));
    EXPECT_FALSE(folder.Exists("Client.db.pending"));
    EXPECT_EQ(CountEntries(Log(), "中的 2 条发卡记录已在记录库中"), 1u);
}

// Two front desks give out cards for the same rooms at the same moment: each room keeps one row.
TEST_F(PostgresRecordEngineTest, TwoServersSettingTheSameRoomsLeaveOneRowEach) {
    store.Open(Engine(), folder.Path("Client.db.pending"));
    TLogFile otherLog{folder.Path("other.LOG"), clock};
    TDoorlockRecordManager other{otherLog};
    other.Open(Engine(), folder.Path("other.pending"));
    constexpr int kRooms = 50;
    const auto setRooms = [&](TDoorlockRecordManager& desk, int minute) {
        for (int room = 0; room < kRooms; ++room) {
            desk.UpdateLastCheckInTime("R" + std::to_string(room),
                                       EncodeDateTime({2008, 12, 1, 14, minute, 0}));
        }
    };
    std::thread deskA(setRooms, std::ref(store), 1);
    std::thread deskB(setRooms, std::ref(other), 2);
    deskA.join();
    deskB.join();

    EXPECT_EQ(server.Query("select count(*), count(distinct RoomNo) from T_Room"),
              (Rows{{std::to_string(kRooms), std::to_string(kRooms)}}));
    EXPECT_EQ(server.Query("select count(*) from T_Room where LastCheckInTime not in "
                           "('2008-12-01 14:01', '2008-12-01 14:02')"),
              (Rows{{"0"}}));
    // Each room was new to exactly one of them.
    const auto otherEntries = LogEntries(ReadLogText(folder.Path("other.LOG")));
    EXPECT_EQ(CountEntries(Log(), "新建房间") + CountEntries(otherEntries, "新建房间"),
              static_cast<size_t>(kRooms));
}

// What --check says of a store: the host and database named, a password never.
TEST_F(PostgresRecordEngineTest, CheckNamesTheHostAndDatabaseOfAStoreItCannotUse) {
    server.Query("create database empty", "postgres");
    struct Case {
        std::string connection;
        std::vector<std::string> said;  // pieces of the answer; none: the store is ready
    };
    const std::vector<Case> cases{
        {server.Connection(), {}},
        {server.Connection("empty"),
         {"dbname=empty", "host=", "psql -f Client.postgresql.sql", "t_storeversion"}},
        {"host=/nonexistent port=5432 dbname=doorlock user=doorlock",
         {"PostgreSQL host=/nonexistent port=5432 dbname=doorlock: "}},
        {server.Connection() + " password=s3cret", {"dbname=doorlock", "~/.pgpass"}},
        {"postgresql://doorlock:s3cret@db.invalid/doorlock", {"host=db.invalid", "~/.pgpass"}},
        {"host=db1 dbname", {"连接串无法读取"}},
    };
    for (const Case& c : cases) {
        const auto answer = TPostgresRecordEngine::Check(c.connection);
        ASSERT_EQ(answer.has_value(), !c.said.empty())
            << c.connection << ": " << answer.value_or("");
        for (const std::string& piece : c.said) {
            EXPECT_NE(answer->find(piece), std::string::npos) << *answer;
        }
        if (answer) {
            EXPECT_EQ(answer->find("s3cret"), std::string::npos) << *answer;
            EXPECT_EQ(answer->find('\n'), std::string::npos) << *answer;
        }
    }
}

// The store refuses a password where the log or Option.ini could show it, and says so without it.
TEST_F(PostgresRecordEngineTest, PasswordInTheConnectionStringIsRefusedAndNeverLogged) {
    EXPECT_THROW(store.Open(std::make_unique<TPostgresRecordEngine>(server.Connection() +
                                                                    " password=s3cret"),
                            folder.Path("Client.db.pending")),
                 std::runtime_error);
    Issue("1001");
    EXPECT_EQ(folder.ReadLines("Client.db.pending").size(), 1u);
    const std::string text = ReadLogText(folder.Path("test.LOG"));
    EXPECT_NE(text.find("~/.pgpass"), std::string::npos) << text;
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
}

}  // namespace
