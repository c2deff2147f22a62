#include "doorlock/PendingJournal.h"

#include "support/ServiceFixture.h"

#include <filesystem>

namespace {

using Lines = std::vector<std::string>;

TEST(PendingJournalLineTest, EveryRowReadsBackAndBrokenLinesDoNot) {
    const TIssueCardRecord record{"R\t1",
                                  "1001",
                                  "00\\01",
                                  1,
                                  EncodeDateTime({1800, 6, 15, 14, 0, 0}),
                                  EncodeDateTime({2008, 12, 1, 14, 0, 0, 5}),
                                  EncodeDateTime({2008, 12, 3, 12, 0, 0}),
                                  true,
                                  "张\r\n三\xF0\x9F\x98\x80",
                                  EncodeDateTime({2008, 12, 5, 10, 0, 0})};
    const std::string line = FormatPendingLine(record);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const auto back = ParsePendingLine(line);
    ASSERT_TRUE(back);
    EXPECT_EQ(FormatPendingLine(*back), line);
    EXPECT_EQ(back->guestName, record.guestName);
    EXPECT_EQ(back->registerId, record.registerId);
    EXPECT_EQ(back->roomNo, record.roomNo);
    for (const std::string& bad : {line.substr(0, line.size() - 5), line + "\t", line + "\\",
                                   "R\\x" + line, std::string(), std::string(9, '\t')}) {
        EXPECT_FALSE(ParsePendingLine(bad)) << bad;
    }
}

const std::filesystem::path kEmptyStore = std::filesystem::path(DOORLOCK_BIN_DIR) / "Client.db";

struct BrokenStore {
    const char* name;
    std::function<void(const ProgramFolder&)> breakStore;
    bool afterFirstCard;  // broken while the service runs, after one card went in as usual
};

void PrintTo(const BrokenStore& store, std::ostream* out) {
    *out << store.name;
}

class JournalOfABrokenStoreTest : public ServiceFixture,
                                  public testing::WithParamInterface<BrokenStore> {
protected:
    void RepairStore() {
        std::filesystem::remove(folder.Path("Client.db"));
        std::filesystem::copy_file(kEmptyStore, folder.Path("Client.db"));
    }
    std::string Issue(const std::string& room) { return Send(IssueCardRequest(room, "0")); }
};

// Every card answered 200 is in the journal exactly once, in order, once the store is repaired.
TEST_P(JournalOfABrokenStoreTest, EveryAcknowledgedCardReachesTheRepairedStoreOnce) {
    const BrokenStore& broken = GetParam();
    if (!broken.afterFirstCard) {
        broken.breakStore(folder);
    }
    Start("SaveDoorlockRecord=1\r\n");
    int issued = 0;
    if (broken.afterFirstCard) {
        ASSERT_EQ(Issue("01"), DoorResponse("200", "发卡成功", "1001"));
        ++issued;
        broken.breakStore(folder);
    }
    const std::string brokenBytes = folder.ReadFile("Client.db");
    for (const char* room : {"02", "03", "04"}) {
        ASSERT_EQ(Issue(room), DoorResponse("200", "发卡成功", std::to_string(1001 + issued)));
        ++issued;
    }
    EXPECT_EQ(folder.ReadFile("Client.db"),
              brokenBytes);  // a file that is no store is left as it is
    EXPECT_EQ(folder.ReadLines("Client.db.pending").size(), 3u);
    EXPECT_EQ(service->RecordStore().PendingRows(), 3u);
    const Lines log = Log();
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "发卡记录已存入待写文件 " + folder.Path("Client.db.pending") +
                             ", 记录库恢复后写入"),
              3);

    RepairStore();
    ASSERT_EQ(Issue("05"), DoorResponse("200", "发卡成功", std::to_string(1001 + issued)));
    ++issued;
    Rows expected;
    for (int card = 0; card < issued; ++card) {
        expected.push_back({std::to_string(1001 + card)});
    }
    if (broken.afterFirstCard) {
        // It went into the store that was then deleted; the log that still held it is set aside
        // rather than replayed into a different file.
        expected.erase(expected.begin());
        int orphans = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Dir())) {
            const std::string name = entry.path().filename().string();
            orphans += name.starts_with("Client.db-wal.") && name.ends_with(".orphaned");
        }
        EXPECT_EQ(orphans, 1);
    }
    EXPECT_EQ(Query("select CardNo from T_IssueCardRecord order by rowid"), expected);
    EXPECT_FALSE(folder.Exists("Client.db.pending"));
    EXPECT_EQ(service->RecordStore().PendingRows(), 0u);
    const Lines after = Log();
    EXPECT_NE(std::find(after.begin(), after.end(),
                        "待写文件 " + folder.Path("Client.db.pending") +
                            " 中的 3 条发卡记录已写入记录库"),
              after.end());
}

void Remove(const ProgramFolder& folder) {
    std::filesystem::remove(folder.Path("Client.db"));
}

INSTANTIATE_TEST_SUITE_P(
    Stores, JournalOfABrokenStoreTest,
    testing::Values(
        BrokenStore{"missing", Remove, false},
        BrokenStore{"empty", [](const ProgramFolder& f) { f.WriteFile("Client.db", ""); }, false},
        BrokenStore{
            "garbage",
            [](const ProgramFolder& f) { f.WriteFile("Client.db", std::string(9000, 'x')); },
            false},
        BrokenStore{"foreign",
                    [](const ProgramFolder& f) {
                        QueryDatabase(f.Path("Client.db"),
                                      "drop table T_Room; drop table T_IssueCardRecord; "
                                      "create table Guests(Name text); pragma user_version=7");
                    },
                    false},
        BrokenStore{
            "half truncated",
            [](const ProgramFolder& f) {
                // Fill a few pages first, so that the half cut off holds data.
                QueryDatabase(
                    f.Path("Client.db"),
                    "pragma journal_mode=delete; with recursive n(i) as (select 1 union all "
                    "select i + 1 from n where i < 2000) insert into T_Room select 'R' || i, "
                    "NULL from n");
                std::filesystem::resize_file(f.Path("Client.db"),
                                             std::filesystem::file_size(f.Path("Client.db")) / 2);
            },
            false},
        BrokenStore{"deleted while running", Remove, true}),
    [](const testing::TestParamInfo<BrokenStore>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

class PendingJournalTest : public ServiceFixture {};

TEST_F(PendingJournalTest, PendingRowsGoInAtStartUp) {
    std::filesystem::remove(folder.Path("Client.db"));
    Start("SaveDoorlockRecord=1\r\n");
    ASSERT_EQ(Send(IssueCardRequest("01", "0")), DoorResponse("200", "发卡成功", "1001"));
    service.reset();
    std::filesystem::copy_file(kEmptyStore, folder.Path("Client.db"));
    Start("SaveDoorlockRecord=1\r\n");
    EXPECT_EQ(Query("select CardNo, RoomNo, GuestName from T_IssueCardRecord"),
              (Rows{{"1001", "000101", "张三"}}));
    EXPECT_FALSE(folder.Exists("Client.db.pending"));
}

// The count the window's status bar shows: rows waiting, also those a former run left behind.
TEST_F(PendingJournalTest, WaitingRowsAreCountedAcrossARestart) {
    std::filesystem::remove(folder.Path("Client.db"));
    Start("SaveDoorlockRecord=1\r\n");
    EXPECT_EQ(service->RecordStore().PendingRows(), 0u);
    ASSERT_EQ(Send(IssueCardRequest("01", "0")), DoorResponse("200", "发卡成功", "1001"));
    ASSERT_EQ(Send(IssueCardRequest("02", "0")), DoorResponse("200", "发卡成功", "1002"));
    EXPECT_EQ(service->RecordStore().PendingRows(), 2u);
    service.reset();
    Start("SaveDoorlockRecord=1\r\n");  // the store is still missing
    EXPECT_EQ(service->RecordStore().PendingRows(), 2u);
    service.reset();
    std::filesystem::copy_file(kEmptyStore, folder.Path("Client.db"));
    Start("SaveDoorlockRecord=1\r\n");
    EXPECT_EQ(service->RecordStore().PendingRows(), 0u);
}

TEST_F(PendingJournalTest, RowsAlreadyMovedWhenACrashKeptTheirFileAreNotAddedTwice) {
    Start("SaveDoorlockRecord=1\r\n");
    ASSERT_EQ(Send(IssueCardRequest("01", "0")), DoorResponse("200", "发卡成功", "1001"));
    ASSERT_EQ(Send(IssueCardRequest("02", "0")), DoorResponse("200", "发卡成功", "1002"));
    service.reset();
    // As if both had waited in the file and the crash came between the commit and its removal.
    const Rows rows = Query(
        "select RegisterId, CardNo, RoomNo, CardType, LastCheckInTime, CheckInTime, "
        "CheckOutTime, IsCopy, GuestName, OpratingTime from T_IssueCardRecord order by rowid");
    std::string pending;
    for (const auto& row : rows) {
        for (size_t column = 0; column < row.size(); ++column) {
            pending += (column ? "\t" : "") + row[column];
        }
        pending += "\n";
    }
    folder.WriteFile("Client.db.pending", pending);
    Start("SaveDoorlockRecord=1\r\n");
    EXPECT_EQ(Query("select count(*) from T_IssueCardRecord"), (Rows{{"2"}}));
    EXPECT_FALSE(folder.Exists("Client.db.pending"));
    const Lines log = Log();
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "待写文件 " + folder.Path("Client.db.pending") +
                            " 中的 2 条发卡记录已在记录库中"),
              log.end());
}

TEST_F(PendingJournalTest, RowLostOnlyWhenThePendingFileCannotBeWrittenEitherAndThenLoudly) {
    std::filesystem::remove(folder.Path("Client.db"));
    std::filesystem::create_directory(folder.Path("Client.db.pending"));  // cannot be a file
    Start("SaveDoorlockRecord=1\r\n");
    EXPECT_EQ(Send(IssueCardRequest("01", "0")), DoorResponse("200", "发卡成功", "1001"));
    const Lines log = Log();
    const auto alarm = std::find_if(log.begin(), log.end(), [](const std::string& line) {
        return line.starts_with("严重错误: 发卡记录丢失! 记录库和待写文件 ");
    });
    ASSERT_NE(alarm, log.end());
    // The row itself is in the log, so that it can be entered by hand.
    EXPECT_NE(alarm->find("REG-7\t1001\t000101\t1\t"), std::string::npos) << *alarm;
}

}  // namespace
