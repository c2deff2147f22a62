/*
 * Tests the traffic table in the main window. Rows come from requests sent over TCP or from events
 * published straight into the host's Traffic feed from another thread. The tests cover the detail
 * pane for the selected row, the filter box, the 1000-row cap the service keeps, and how the view
 * scrolls as rows arrive. Rows and cells are read through the table's own model, the filtered one,
 * so row numbers are positions as the operator sees them. Rows reach the window through its event
 * loop, so each check first waits for a row count or a last cell.
 */
#include "gui/TrafficView.h"

#include "MainWindowFixture.h"
#include "gui/TrafficModel.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSortFilterProxyModel>

#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;
using TColumn = TTrafficModel::TColumn;

class TrafficViewTest : public MainWindowFixture {
protected:
    // Publishes events from another thread, as the request server does: the window takes them
    // over on its own thread.
    void PublishFromAnotherThread(int count, const std::string& prefix) {
        // join returns once every event is published. The rows appear only after the window's
        // thread processes them, so every call is followed by a wait.
        std::thread([this, count, prefix] {
            for (int i = 0; i < count; ++i) {
                TTrafficEvent event;
                event.protocol = "XML";
                event.requestType = prefix + std::to_string(i);
                event.result = "200";
                service->Host().Traffic.Publish(std::move(event));
            }
        }).join();
    }
    QScrollBar& Bar() const { return *form->Traffic->Table->verticalScrollBar(); }
    QString TopType() const {
        // Reads the Type of the row drawn at the top edge of the viewport, which is what the
        // operator sees first while scrolled.
        return form->Traffic->Table->indexAt(QPoint(0, 0))
            .siblingAtColumn(TColumn::Type)
            .data()
            .toString();
    }
    void Select(int row) { form->Traffic->Table->selectRow(row); }
};

TEST_F(TrafficViewTest, RequestsOverTcpAppearWithTheirOutcomeNewestLast) {
    Start("[DoorlockOption]\r\nSaveDoorlockRecord=1\r\n");
    const std::string reply = Request(IssueCardRequest("01", "0"));
    ASSERT_EQ(reply, DoorResponse("200", "发卡成功", "1001"));
    Request("<DoorRequest type=\"ReadCard\"/>");
    ASSERT_TRUE(WaitForRows(2));
    // The client cell holds the peer address with its port; 19 characters is the fixed date-time
    // width.
    EXPECT_TRUE(Cell(0, TColumn::Client).startsWith("127.0.0.1:")) << Cell(0, 1).toStdString();
    EXPECT_EQ(Cell(0, TColumn::Time).size(), 19);  // yyyy-mm-dd hh:nn:ss
    const struct {
        int row;
        TColumn column;
        const char* shown;
    } cells[] = {
        {0, TColumn::Protocol, "XML"},  {0, TColumn::Type, "IssueCard"},
        {0, TColumn::Room, "000101"},   {0, TColumn::Result, "200"},
        {0, TColumn::CardNo, "1001"},   {0, TColumn::Reason, ""},
        {1, TColumn::Type, "ReadCard"}, {1, TColumn::Result, "200"},
        {1, TColumn::CardNo, "1001"},
    };
    for (const auto& cell : cells) {
        EXPECT_EQ(Cell(cell.row, cell.column), QString::fromUtf8(cell.shown))
            << "row " << cell.row << " column " << cell.column;
    }
    // The time taken varies from run to run, so it is only checked to be a non-negative number.
    bool isNumber = false;
    EXPECT_GE(Cell(0, TColumn::Taken).toInt(&isNumber), 0);
    EXPECT_TRUE(isNumber);
    EXPECT_EQ(Shown().headerData(TColumn::Reason, Qt::Horizontal).toString(),
              QStringLiteral("原因"));

    // Selecting a row fills the read-only detail pane with request and reply; clearing the
    // selection empties it again.
    Select(0);
    EXPECT_EQ(form->Traffic->DetailMemo->toPlainText(),
              QStringLiteral("请求:\n") + QString::fromStdString(IssueCardRequest("01", "0")) +
                  QStringLiteral("\n\n应答:\n") + QString::fromStdString(reply));
    EXPECT_TRUE(form->Traffic->DetailMemo->isReadOnly());
    form->Traffic->Table->clearSelection();
    EXPECT_EQ(form->Traffic->DetailMemo->toPlainText(), QString());
}

TEST_F(TrafficViewTest, RequestsWithoutAReplyAndDroppedOnesShowWhy) {
    Start();
    // An unknown type gets no reply, so Request returns empty. The row gets an empty Result and a
    // reason instead.
    EXPECT_EQ(Request("<DoorRequest type=\"Unknown\"/>"), "");
    // The client gives up while the request is still queued, so it is never executed and its row
    // says so.
    SendAndGiveUpWhileQueued(service->Host().Queue, service->Host().ListeningPort(),
                             IssueCardRequest("01", "0") + '\0');
    ASSERT_TRUE(WaitForRows(2));
    EXPECT_EQ(Cell(0, TColumn::Type), QStringLiteral("Unknown"));
    EXPECT_EQ(Cell(0, TColumn::Result), QString());
    EXPECT_EQ(Cell(0, TColumn::Reason), QStringLiteral("未知的请求类型 'Unknown', 不作应答"));
    EXPECT_EQ(Cell(1, TColumn::Type), QStringLiteral("IssueCard"));
    EXPECT_EQ(Cell(1, TColumn::Reason), QStringLiteral("客户端已放弃, 未执行"));
    Select(0);
    // With no reply, a placeholder stands where the reply text would be.
    EXPECT_EQ(form->Traffic->DetailMemo->toPlainText(),
              QStringLiteral("请求:\n<DoorRequest type=\"Unknown\"/>\n\n应答:\n(无应答)"));
}

TEST_F(TrafficViewTest, FilterBoxMatchesTextInAnyColumn) {
    Start();
    Request(IssueCardRequest("01", "0"));
    Request(IssueCardRequest("02", "0"));
    Request("<DoorRequest type=\"ReadCard\"/>");
    ASSERT_TRUE(WaitForRows(3));
    const struct {
        const char* filter;
        int rows;
    } cases[] = {
        {"IssueCard", 2}, {"000102", 1},  {"readcard", 1}, {"1002", 2},
        {"xml", 3},       {"nothing", 0}, {"", 3},
    };
    // Matching ignores case ("readcard", "xml") and looks at every column. For example, "000102"
    // is a room, "1002" is a card number shown in two rows, and an empty filter shows all 3 rows.
    for (const auto& filter : cases) {
        form->Traffic->FilterEdit->setText(QString::fromUtf8(filter.filter));
        EXPECT_EQ(Rows(), filter.rows) << filter.filter;
    }
    // A row that comes while a filter is set is shown only when it matches.
    form->Traffic->FilterEdit->setText("ReadCard");
    // Only the ReadCard matches the filter, so the table grows from 1 shown row to 2.
    Request(IssueCardRequest("03", "0"));
    Request("<DoorRequest type=\"ReadCard\"/>");
    ASSERT_TRUE(WaitForRows(2));
    Select(1);
    EXPECT_TRUE(form->Traffic->DetailMemo->toPlainText().contains("type=\"ReadCard\""));
    // The selected row leaves the view, and the detail pane clears with it.
    form->Traffic->FilterEdit->setText("000103");  // the selected row is filtered out
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(form->Traffic->DetailMemo->toPlainText(), QString());
}

TEST_F(TrafficViewTest, TableKeepsTheLastThousandRowsAndANewWindowShowsThem) {
    Start();
    // 1005 events against a cap of 1000 drop T0 to T4, so T5 is first and T1004 last.
    PublishFromAnotherThread(1005, "T");
    ASSERT_TRUE(ProcessEventsUntil(
        [this] { return Rows() == 1000 && Cell(999, TColumn::Type) == QStringLiteral("T1004"); }));
    EXPECT_EQ(Cell(0, TColumn::Type), QStringLiteral("T5"));

    // The new window builds its table from the traffic the service kept. One more request then
    // pushes T5 out, leaving T6 first.
    form.reset();  // the server stops; the traffic kept stays with the service
    OpenWindow();
    EXPECT_EQ(Rows(), 1000);
    EXPECT_EQ(Cell(0, TColumn::Type), QStringLiteral("T5"));
    Request("<DoorRequest type=\"ReadCard\"/>");
    // The row count is already 1000 and stays there, so the second wait is the one that waits for
    // the new row.
    ASSERT_TRUE(WaitForRows(1000) && ProcessEventsUntil([this] {
                    return Cell(999, TColumn::Type) == QStringLiteral("ReadCard");
                }));
    EXPECT_EQ(Cell(0, TColumn::Type), QStringLiteral("T6"));
}

TEST_F(TrafficViewTest, TableFollowsNewRowsAtTheBottomButNotWhenScrolledUp) {
    Start();
    PublishFromAnotherThread(200, "A");
    ASSERT_TRUE(WaitForRows(200));
    QApplication::processEvents();
    ASSERT_GT(Bar().maximum(), 0);
    // At the bottom the view follows new rows, and the last row stays in sight.
    EXPECT_EQ(Bar().value(), Bar().maximum());
    PublishFromAnotherThread(10, "B");
    ASSERT_TRUE(WaitForRows(210));
    EXPECT_EQ(Bar().value(), Bar().maximum());
    EXPECT_TRUE(form->Traffic->Table->visualRect(Shown().index(209, 0)).isValid());

    // Scrolled up, the rows in sight stay, also when the oldest rows make room for new ones.
    Bar().setValue(50);
    EXPECT_EQ(TopType(), QStringLiteral("A50"));
    PublishFromAnotherThread(100, "C");
    ASSERT_TRUE(WaitForRows(310));
    EXPECT_EQ(TopType(), QStringLiteral("A50"));
    PublishFromAnotherThread(700, "E");  // 1010: A0 to A9 go
    ASSERT_TRUE(ProcessEventsUntil([this] { return Cell(999, TColumn::Type) == "E699"; }));
    // With A0 to A9 removed, A50 still being at the top shows that the scroll position moved up
    // together with the rows that made room.
    EXPECT_EQ(Cell(0, TColumn::Type), QStringLiteral("A10"));
    EXPECT_EQ(TopType(), QStringLiteral("A50"));
    EXPECT_LT(Bar().value(), Bar().maximum());

    Bar().setValue(Bar().maximum());  // back at the bottom: following again
    PublishFromAnotherThread(3, "D");
    ASSERT_TRUE(ProcessEventsUntil([this] { return Cell(999, TColumn::Type) == "D2"; }));
    EXPECT_EQ(Bar().value(), Bar().maximum());
}

}  // namespace
