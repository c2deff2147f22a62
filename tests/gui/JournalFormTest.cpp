/*
 * Tests the card journal window over a SQLite record store that each test builds in a sandbox
 * folder. The tests cover row order, headers and row texts, the count label, every filter field,
 * CSV export and its failure, stores that cannot be opened, paging over a very large store, and
 * the main window's journal action. The model counts rows and reads pages in the background, so
 * ShownCards and ScreenRowsRead poll the event loop until the counting has ended and the rows have
 * arrived. The export test runs the doorlock-journal program on the same store and filter and
 * requires the same bytes.
 */
#include "gui/JournalForm.h"

#include "../modes/FakeProviders.h"
#include "DialogSteps.h"
#include "doorlock/JournalCsv.h"
#include "gui/DoorlockGui.h"
#include "gui/JournalModel.h"
#include "gui/MainForm.h"
#include "service/ServiceApplication.h"
#include "support/ChildProcess.h"
#include "support/Database.h"
#include "support/ProgramFolder.h"
#include "support/Sandbox.h"
#include "support/TestClient.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Cards = std::vector<std::string>;

// Caption of the message boxes the window shows after an export.
const QString kCaption = QStringLiteral("提示");

// The rows' card numbers, once the count and every row shown have been read.
Cards ShownCards(const TJournalForm& form) {
    // Dereferenced without a check, so this must only be called while the store is open and the
    // model exists.
    TJournalModel& model = *form.Model();
    // The row count is only final once the background counting has ended, so the loop below must
    // wait for it.
    EXPECT_TRUE(ProcessEventsUntil([&model] { return !model.Counting(); }));
    Cards cards;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex card = model.index(row, 1);
        // A cell reads as an invalid QVariant until its page has been fetched, so each row is
        // waited for on its own.
        EXPECT_TRUE(ProcessEventsUntil([&] { return model.data(card).isValid(); })) << row;
        cards.push_back(model.data(card).toString().toStdString());
    }
    return cards;
}

// The texts of one row, every column.
std::vector<QString> RowTexts(const TJournalModel& model, int row) {
    std::vector<QString> texts;
    for (int column = 0; column < model.columnCount(); ++column) {
        // Reads whatever is present without waiting, so callers use it only after ShownCards has
        // loaded the rows.
        texts.push_back(model.data(model.index(row, column)).toString());
    }
    return texts;
}

// A record store with six cards: newest first C6 C5 C4 C3 C2 C1.
class JournalFormTest : public testing::Test {
protected:
    // Every test opens its own window over this store after the constructor has filled it.
    JournalFormTest() {
        CreateRecordStore(Store());
        // The operating times, the last column, set the order: C1 Dec 1 09:00, C2 Dec 1
        // 23:59:59.999, C3 Dec 2 00:00, C4 Dec 2 12:00, C5 Dec 3 08:00, C6 Dec 4 10:00. C3 and C5
        // are duplicates (1 in the eighth column), C2 and C3 sit on either side of midnight to
        // test date bounds, and the guest names of C5 and C6 test how the CSV writes a leading
        // equals sign and a comma with quotes.
        QueryDatabase(
            Store(),
            "insert into T_IssueCardRecord values "
            "('R1', 'C1', '0101', 1, '2008-11-30 14:00:00.000', '2008-12-01 14:00:00.000', "
            "'2008-12-03 12:00:00.000', 0, '张三', '2008-12-01 09:00:00.000'),"
            "('R2', 'C2', '0102', 1, NULL, '2008-12-01 15:00:00.000', "
            "'2008-12-02 12:00:00.000', 0, 'John Smith', '2008-12-01 23:59:59.999'),"
            "('R3', 'C3', '0101', 1, '2008-12-01 14:00:00.000', '2008-12-01 14:00:00.000', "
            "'2008-12-03 12:00:00.000', 1, '张三', '2008-12-02 00:00:00.000'),"
            "('R4', 'C4', '1011', 2, NULL, '2008-12-02 14:00:00.000', "
            "'2008-12-04 12:00:00.000', 0, '李四', '2008-12-02 12:00:00.000'),"
            "('R5', 'C5', '0201', 1, NULL, '2008-12-03 08:00:00.000', "
            "'2008-12-05 12:00:00.000', 1, '=cmd', '2008-12-03 08:00:00.000'),"
            "('R6', 'C6', '0202', 1, NULL, '2008-12-04 14:00:00.000', "
            "'2008-12-06 12:00:00.000', 0, 'Smith, \"J\"', '2008-12-04 10:00:00.000')");
    }

    std::string Store() const { return folder.Path("Client.db"); }

    // Each test gets its own folder, so no store is shared between tests.
    Sandbox folder;
};

TEST_F(JournalFormTest, ShowsEveryCardNewestFirstWithChineseHeadersAndItsCount) {
    TJournalForm form(Store());
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("发卡记录"));
    EXPECT_EQ(ShownCards(form), (Cards{"C6", "C5", "C4", "C3", "C2", "C1"}));
    // The label counts the rows the filter admits, here all six.
    EXPECT_EQ(form.CountLabel->text(), QStringLiteral("共 6 条"));
    // The message label is only shown when the store cannot be opened.
    EXPECT_FALSE(form.MessageLabel->isVisible());

    const TJournalModel& model = *form.Model();
    std::vector<QString> headers;
    for (int column = 0; column < model.columnCount(); ++column) {
        headers.push_back(model.headerData(column, Qt::Horizontal).toString());
    }
    EXPECT_EQ(headers,
              (std::vector<QString>{"登记号", "卡号", "房号", "卡类型", "上次入住时间", "入住时间",
                                    "离店时间", "补卡", "客人姓名", "操作时间"}));
    // Row 5 is the oldest card, C1: its times lose their milliseconds and its duplicate flag 0
    // reads as 否.
    EXPECT_EQ(
        RowTexts(model, 5),
        (std::vector<QString>{"R1", "C1", "0101", "1", "2008-11-30 14:00:00", "2008-12-01 14:00:00",
                              "2008-12-03 12:00:00", "否", "张三", "2008-12-01 09:00:00"}));
    // Row 2 is C4 (after C6 and C5), whose last check-in time is NULL in the store.
    EXPECT_EQ(RowTexts(model, 2)[4], QString());             // C4: an unknown time is empty
    EXPECT_EQ(RowTexts(model, 3)[7], QStringLiteral("是"));  // C3, a duplicate
}

// At twice the font every control still shows its whole text and none covers another.
TEST_F(JournalFormTest, LargerFontLaysOutWithoutOverlap) {
    TJournalForm form(Store());
    QFont font = form.font();
    // The doubled font makes every control need more room, so any fixed size in the layout would
    // show up as a clipped or overlapping control.
    font.setPointSizeF(font.pointSizeF() * 2);
    form.setFont(font);
    form.show();
    // The rows must be loaded before measuring, since the table's row heights only exist once
    // there are rows.
    ShownCards(form);
    QApplication::processEvents();

    std::vector<QWidget*> controls = {form.RoomEdit,  form.GuestEdit,  form.KindCombo,
                                      form.FromCheck, form.FromEdit,   form.ToCheck,
                                      form.ToEdit,    form.RefreshBtn, form.ExportBtn,
                                      form.Table,     form.CountLabel};
    // Adds the other visible direct-child labels, such as field captions; the hidden message label
    // drops out here.
    for (QLabel* label : form.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (label->isVisible() && label != form.CountLabel) {
            controls.push_back(label);
        }
    }
    // Every pair is compared once: j starts after i, so n controls give n(n-1)/2 overlap checks.
    for (size_t i = 0; i < controls.size(); ++i) {
        const QWidget& control = *controls[i];
        EXPECT_GE(control.width(), control.minimumSizeHint().width())
            << control.objectName().toStdString();
        EXPECT_GE(control.height(), control.minimumSizeHint().height())
            << control.objectName().toStdString();
        EXPECT_TRUE(form.rect().contains(control.geometry())) << control.objectName().toStdString();
        for (size_t j = i + 1; j < controls.size(); ++j) {
            EXPECT_FALSE(control.geometry().intersects(controls[j]->geometry()))
                << control.objectName().toStdString() << " and "
                << controls[j]->objectName().toStdString();
        }
    }
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(form.RefreshBtn),
                                    static_cast<QAbstractButton*>(form.ExportBtn)}) {
        // The button must be strictly wider than its text alone, since a button adds margins
        // around the text.
        EXPECT_GT(button->width(), button->fontMetrics().horizontalAdvance(button->text()));
    }
    EXPECT_GE(form.Table->rowHeight(0), form.Table->fontMetrics().height());
    // Column 8 holds the guest names, and its section has to fit its own header text at the larger
    // font.
    const int header = form.Table->horizontalHeader()->sectionSize(8);
    EXPECT_GE(header, form.Table->horizontalHeader()->fontMetrics().horizontalAdvance(
                          QStringLiteral("客人姓名")));
}

// One filter setting with the cards it must leave and the name printed when it fails.
struct FilterCase {
    const char* what;
    const char* room;
    const char* guest;
    QDate from;  // not set: no bound
    QDate to;
    int kind;  // 0 all, 1 new cards, 2 duplicates
    // Expected card numbers, newest first, the order the table shows them in.
    Cards cards;
};

TEST_F(JournalFormTest, FiltersGiveTheirRowsAndCount) {
    const QDate dec1(2008, 12, 1), dec2(2008, 12, 2);
    // Worked bounds: "to a day" ends at that day's last moment, so to Dec 1 keeps C2 at
    // 23:59:59.999 and drops C3 at Dec 2 00:00. Room and name match any part of the text, so "02"
    // finds 0102, 0201 and 0202, and names match in either case. A from date after the to date
    // leaves no rows and gives no error.
    const FilterCase cases[] = {
        {"nothing", "", "", {}, {}, 0, {"C6", "C5", "C4", "C3", "C2", "C1"}},
        {"room", "0101", "", {}, {}, 0, {"C3", "C1"}},
        {"room contains", "02", "", {}, {}, 0, {"C6", "C5", "C2"}},
        {"Chinese name", "", "张三", {}, {}, 0, {"C3", "C1"}},
        {"name in either case", "", "smith", {}, {}, 0, {"C6", "C2"}},
        {"from a day", "", "", dec2, {}, 0, {"C6", "C5", "C4", "C3"}},
        {"to a day, its last moment", "", "", {}, dec1, 0, {"C2", "C1"}},
        {"one day", "", "", dec2, dec2, 0, {"C4", "C3"}},
        {"from after to", "", "", dec2, dec1, 0, {}},
        {"new cards", "", "", {}, {}, 1, {"C6", "C4", "C2", "C1"}},
        {"duplicates", "", "", {}, {}, 2, {"C5", "C3"}},
        {"room and duplicates", "0101", "", {}, {}, 2, {"C3"}},
        {"name, to a day and new", "", "张", {}, dec1, 1, {"C1"}},
        {"no such room", "9999", "", {}, {}, 0, {}},
    };
    TJournalForm form(Store());
    form.show();
    // Every field is set on each pass, so no value from an earlier case carries over into the
    // next.
    for (const FilterCase& c : cases) {
        form.RoomEdit->setText(QString::fromUtf8(c.room));
        form.GuestEdit->setText(QString::fromUtf8(c.guest));
        // A date is only written when the case has one; the tick box alone decides whether the
        // bound counts.
        if (c.from.isValid()) {
            form.FromEdit->setDate(c.from);
        }
        form.FromCheck->setChecked(c.from.isValid());
        if (c.to.isValid()) {
            form.ToEdit->setDate(c.to);
        }
        form.ToCheck->setChecked(c.to.isValid());
        form.KindCombo->setCurrentIndex(c.kind);
        // Refresh applies the whole filter at once, without waiting for the typing delay.
        form.RefreshBtn->click();
        EXPECT_EQ(ShownCards(form), c.cards) << c.what;
        EXPECT_EQ(form.CountLabel->text(), QStringLiteral("共 %1 条").arg(c.cards.size()))
            << c.what;
    }
    // Typing alone applies the filter once the typing stops.
    form.RoomEdit->clear();
    form.KindCombo->setCurrentIndex(0);
    form.FromCheck->setChecked(false);
    form.ToCheck->setChecked(false);
    form.GuestEdit->setText(QStringLiteral("李四"));
    // Typing is applied after a delay rather than at once, so the test polls the model's filter
    // until it holds the new guest text.
    ASSERT_TRUE(ProcessEventsUntil([&form] { return form.Model()->Filter().guest == "李四"; }));
    EXPECT_EQ(ShownCards(form), (Cards{"C4"}));
}

// The CSV the window writes equals what doorlock-journal writes for the same filter.
TEST_F(JournalFormTest, ExportWritesTheFilteredRowsAsDoorlockJournalDoes) {
    TJournalForm form(Store());
    form.show();
    // The upper bound Dec 3 keeps C5 (Dec 3 08:00) and drops only C6 (Dec 4), leaving five rows.
    form.ToEdit->setDate(QDate(2008, 12, 3));
    form.ToCheck->setChecked(true);
    const Cards shown = ShownCards(form);
    ASSERT_EQ(shown, (Cards{"C5", "C4", "C3", "C2", "C1"}));

    const std::string file = folder.Path("window.csv");
    QString offered;
    // Stands in for the file chooser: records the name the window suggests and answers with a path
    // in the sandbox.
    form.ChooseExportFile = [&](const QString& suggested) {
        offered = suggested;
        return QString::fromStdString(file);
    };
    {
        // The script answers the information box shown when the export ends; its block closes it
        // before the file is read.
        ModalScript script;
        script.Then(Message(
            kCaption, QStringLiteral("已导出 5 条记录到 %1").arg(QString::fromStdString(file)),
            QMessageBox::Information));
        form.ExportBtn->click();
        // The export runs in steps on the event loop, so the test waits until the box has been
        // answered.
        EXPECT_TRUE(ProcessEventsUntil([&script] { return script.Finished(); }));
    }
    EXPECT_TRUE(offered.endsWith(JournalExportName(QDate::currentDate())));
    EXPECT_TRUE(offered.endsWith(
        QStringLiteral("/journal-%1.csv").arg(QDate::currentDate().toString("yyyyMMdd"))));
    // The export button is disabled while exporting and must be enabled again afterwards.
    EXPECT_TRUE(form.ExportBtn->isEnabled());

    const std::string csv = folder.ReadFile("window.csv");
    // The header uses the store's column names, and lines end with CR LF.
    ASSERT_TRUE(
        csv.starts_with("\xEF\xBB\xBF"
                        "RegisterId,CardNo,RoomNo,CardType,LastCheckInTime,CheckInTime,"
                        "CheckOutTime,IsCopy,GuestName,OpratingTime\r\n"))
        << csv;
    // The oldest row, C1, comes last, as in the table.
    EXPECT_TRUE(csv.ends_with(
        "R1,C1,0101,1,2008-11-30 14:00:00,2008-12-01 14:00:00,2008-12-03 12:00:00,0,张三,"
        "2008-12-01 09:00:00\r\n"));
    // C5 has an empty field for its NULL last check-in time, and its guest name starting with an
    // equals sign is written with a leading apostrophe.
    EXPECT_NE(csv.find("\r\nR5,C5,0201,1,,2008-12-03 08:00:00,2008-12-05 12:00:00,1,'=cmd,"
                       "2008-12-03 08:00:00\r\n"),
              std::string::npos);
    // The rows in the table's order, one line each.
    Cards exported;
    // Starts after the header line; the file ends with CR LF, so after the last row find lands on
    // that final pair and line reaches csv.size(), ending the loop.
    for (size_t line = csv.find("\r\n") + 2; line < csv.size(); line = csv.find("\r\n", line) + 2) {
        exported.push_back(csv.substr(line + 3, 2));  // "Rn,Cn,": the card
    }
    EXPECT_EQ(exported, shown);

    // The command-line program gets the same sandbox folder and the same to date, and its output
    // must equal the window's byte for byte.
    ChildProcess journal(
        DOORLOCK_BIN_DIR "/doorlock-journal",
        {"--dir", folder.Dir(), "--to", "2008-12-03", "--output", folder.Path("program.csv")});
    // On failure the program's error output is printed with the exit code.
    ASSERT_EQ(journal.Wait(), 0) << journal.Errors();
    EXPECT_EQ(csv, folder.ReadFile("program.csv"));
}

TEST_F(JournalFormTest, ExportThatCannotWriteSaysWhyAndLeavesNoFile) {
    TJournalForm form(Store());
    form.show();
    // The folder gone does not exist, so the file cannot be created.
    const std::string file = folder.Path("gone/journal.csv");
    form.ChooseExportFile = [&](const QString&) { return QString::fromStdString(file); };
    ModalScript script;
    script.Then(
        Message(kCaption,
                QStringLiteral("导出失败：%1: cannot be written").arg(QString::fromStdString(file)),
                QMessageBox::Critical));
    form.ExportBtn->click();
    EXPECT_TRUE(ProcessEventsUntil([&script] { return script.Finished(); }));
    // A failed export leaves no partial file behind.
    EXPECT_FALSE(folder.Exists("gone/journal.csv"));
    EXPECT_TRUE(form.ExportBtn->isEnabled());
}

TEST(JournalFormStoreTest, AStoreThatCannotBeOpenedShowsWhyUntilRefreshFindsIt) {
    Sandbox folder;
    // Other.db opens as a database but has no card table, the second failing case.
    CreateDatabase(folder.Path("Other.db"), "create table T_Room(RoomNo text)");
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {folder.Path("Client.db"),
         folder.Path("Client.db") + ": unable to open database file (No such file or directory)"},
        {folder.Path("Other.db"),
         folder.Path("Other.db") + ": holds no card journal (no table T_IssueCardRecord)"},
    };
    for (const auto& c : cases) {
        // In both cases there is no model, the reason shows in the message label, and export is
        // disabled.
        TJournalForm form(c.path);
        form.show();
        EXPECT_EQ(form.Model(), nullptr) << c.path;
        EXPECT_TRUE(form.MessageLabel->isVisible()) << c.path;
        EXPECT_EQ(form.MessageLabel->text().toStdString(), c.message);
        EXPECT_FALSE(form.ExportBtn->isEnabled());
    }

    // This window opens before the store exists and starts in the failed state.
    TJournalForm form(folder.Path("Client.db"));
    CreateRecordStore(folder.Path("Client.db"));
    // Refresh tries the store again and now finds an empty but valid card table.
    form.RefreshBtn->click();
    ASSERT_NE(form.Model(), nullptr);
    EXPECT_EQ(ShownCards(form), Cards{});
    EXPECT_EQ(form.CountLabel->text(), QStringLiteral("共 0 条"));
    EXPECT_FALSE(form.MessageLabel->isVisible());
    EXPECT_TRUE(form.ExportBtn->isEnabled());
}

// The rows on screen from the top of the view to its bottom, once their pages have arrived.
bool ScreenRowsRead(const TJournalForm& form) {
    // rowAt gives -1 for a point below the last row, so with too few rows to fill the view the top
    // row is checked twice instead.
    const int top = form.Table->rowAt(0);
    const int bottom = form.Table->rowAt(form.Table->viewport()->height() - 1);
    // Row returns null until the page holding that row has been read.
    return top >= 0 && form.Model()->Row(top) && form.Model()->Row(bottom < 0 ? top : bottom);
}

// 100,000 cards: the window opens and scrolls reading only the pages it shows, and never waits
// for one while it paints. The times are printed, not checked: they depend on the machine.
TEST(JournalFormLargeTest, HundredThousandRowsOpenAndScrollReadingOnlyAFewPages) {
    constexpr int kRows = 100000;
    Sandbox folder;
    CreateRecordStore(folder.Path("Client.db"));
    // Card i issued i minutes after the start: the newest, card 100000, is row 0.
    QueryDatabase(folder.Path("Client.db"),
                  "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
                      std::to_string(kRows) +
                      ") insert into T_IssueCardRecord select 'REG-' || i, i, "
                      "printf('%04d', i % 500), 1, NULL, '2008-01-01 14:00:00.000', "
                      "'2008-01-03 12:00:00.000', i % 7 = 0, '客人' || i, "
                      "strftime('%Y-%m-%d %H:%M:%S.000', '2008-01-01', '+' || i || ' minutes') "
                      "from n");

    QElapsedTimer clock;
    clock.start();
    TJournalForm form(folder.Path("Client.db"));
    form.show();
    // The open time runs until the rows on screen have been read, not only until the window is
    // shown.
    ASSERT_TRUE(ProcessEventsUntil([&form] { return ScreenRowsRead(form); }));
    const qint64 openMs = clock.elapsed();
    const TJournalModel& model = *form.Model();
    EXPECT_EQ(model.rowCount(), kRows);
    EXPECT_EQ(form.CountLabel->text(), QStringLiteral("共 100000 条"));
    // Row 0 is the newest card, 100000.
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("100000"));

    // Row 50000 holds card 100000 - 50000 = 50000.
    const int middle = kRows / 2;
    clock.restart();
    form.Table->scrollTo(model.index(middle, 0), QAbstractItemView::PositionAtCenter);
    form.Table->viewport()->repaint();  // paints at once, with rows not read yet
    const qint64 paintMs = clock.elapsed();
    // Right after the paint the middle row has still not been read, so painting did not wait for
    // its page.
    EXPECT_EQ(model.Row(middle), nullptr);
    EXPECT_FALSE(model.data(model.index(middle, 1)).isValid());
    ASSERT_TRUE(ProcessEventsUntil([&form] { return ScreenRowsRead(form); }));
    const qint64 middleMs = clock.elapsed();
    EXPECT_EQ(model.data(model.index(middle, 1)).toString(), QStringLiteral("50000"));
    EXPECT_EQ(model.data(model.index(middle, 8)).toString(), QStringLiteral("客人50000"));

    clock.restart();
    form.Table->scrollToBottom();
    // The last row, card 1, must be read as well as the rows on screen at the bottom.
    ASSERT_TRUE(ProcessEventsUntil([&] { return model.Row(kRows - 1) && ScreenRowsRead(form); }));
    const qint64 endMs = clock.elapsed();
    EXPECT_EQ(model.data(model.index(kRows - 1, 1)).toString(), QStringLiteral("1"));
    // The scroll bar ends at its maximum, so the row count did not change after the scroll.
    EXPECT_EQ(form.Table->verticalScrollBar()->value(), form.Table->verticalScrollBar()->maximum());

    // At most two pages for each place looked at: the top, the middle and the end.
    EXPECT_LE(model.PagesRead(), 6u);
    // The printed figures give the page size, so the pages read can be turned into rows read.
    std::cout << "[ figures  ] " << kRows << " rows: open " << openMs
              << " ms, scroll to the middle " << middleMs << " ms (its paint " << paintMs
              << " ms), to the end " << endMs << " ms; pages read " << model.PagesRead() << " of "
              << TJournalModel::kPageSize << " rows" << std::endl;
}

// The main window's action opens one journal window over the service's own store, which shows a
// card the service has just issued once refreshed.
TEST(JournalFormMainWindowTest, ActionOpensOneWindowOverTheServiceStore) {
    // Port 0 in the options below lets the listener take a free port, which the test reads back
    // through ListeningPort.
    ProgramFolder folder{"Client.db", "Install.ini"};
    // The doorlock options turn on saving records, so a card issued through the service reaches
    // the store the window reads.
    folder.WriteFile(
        "Option.ini",
        "[SysOption]\r\nDoorlockPortNo=0\r\n[DoorlockOption]\r\nSaveDoorlockRecord=1\r\n");
    // Points the encoder simulator at the sandbox folder; it is unset once the service and window
    // are gone.
    setenv("ENCODERSIM_DIR", folder.Dir().c_str(), 1);
    {
        auto service = CreateDesktopService(folder.Dir(), smDoorlock);
        TMainForm main(*service);
        main.show();
        EXPECT_EQ(main.JournalAction->text(), QStringLiteral("发卡记录(&J)"));
        EXPECT_TRUE(main.JournalAction->isVisible());
        main.JournalAction->trigger();
        // The children are looked up on every call, since the window can be deleted between calls.
        const auto forms = [&main] {
            return main.findChildren<TJournalForm*>(QString(), Qt::FindDirectChildrenOnly);
        };
        ASSERT_EQ(forms().size(), 1);
        TJournalForm& form = *forms().front();
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.isWindow());
        // The store starts empty, so the window shows no rows.
        EXPECT_EQ(ShownCards(form), Cards{});

        // The request ends with a NUL byte, which the listener takes as the end of one message.
        const std::string reply = Exchange(
            service->Host().ListeningPort(),
            std::string("<DoorRequest type=\"IssueCard\"><RequestID/><A>R</A><A>00</A><A>01</A>"
                        "<A>301</A><A>王五</A><A>2008-12-01</A><A>14:00:00</A><A>2008-12-03</A>"
                        "<A>12:00:00</A><A>0</A></DoorRequest>") +
                '\0');
        // Result code 200 is the success reply; on anything else the reply is printed.
        ASSERT_NE(reply.find("<ResultCode>200</ResultCode>"), std::string::npos) << reply;
        main.JournalAction->trigger();  // the same window again
        ASSERT_EQ(forms().size(), 1);
        // The window does not pick up the new card by itself; only the refresh reads the store
        // again.
        form.RefreshBtn->click();
        EXPECT_EQ(ShownCards(form).size(), 1u);
        EXPECT_EQ(form.Model()->data(form.Model()->index(0, 8)).toString(), QStringLiteral("王五"));
        form.close();  // deletes itself
        EXPECT_TRUE(ProcessEventsUntil([&] {
            // Deferred deletes are sent explicitly on each poll, so the closed window is destroyed
            // while the loop waits.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return forms().empty();
        }));
    }
    unsetenv("ENCODERSIM_DIR");
}

// The member-card mode keeps no card journal, so its window offers none.
TEST(JournalFormMainWindowTest, NoActionInTheMemberCardMode) {
    ProgramFolder folder{"Install.ini"};
    folder.WriteFile("Option.ini", "[SysOption]\r\nMemberPortNo=0\r\n");
    setenv("ENCODERSIM_DIR", folder.Dir().c_str(), 1);
    {
        TServiceApplication service(folder.Dir(), smMember);
        service.InstallMemberProvider(std::make_unique<FakeMember>());
        TMainForm main(service);
        EXPECT_FALSE(main.JournalAction->isVisible());
    }
    unsetenv("ENCODERSIM_DIR");
}

}  // namespace
