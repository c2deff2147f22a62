/*
 * Tests the status fields below the main window: listening port, encoder state, number of answered
 * requests, journal rows waiting to be written, and the FIAS link state. Requests go over TCP to
 * the running service. Because the fields refresh on a timer, state changes are checked by polling
 * a label's text through the event loop. The FIAS cases restart the service with a different
 * [Fias] section each time.
 */
#include "gui/ServiceStatus.h"

#include "MainWindowFixture.h"

#include <QLabel>

#include <filesystem>

namespace {

class ServiceStatusTest : public MainWindowFixture {
protected:
    // The field's text once it shows this (the status refreshes once a second).
    QString WaitForText(const QLabel* label, const QString& text) {
        // The wait's result is ignored; returning the label text lets the caller's comparison show
        // what was there on timeout.
        ProcessEventsUntil([&] { return label->text() == text; });
        return label->text();
    }
    QString WaitForStart(const QLabel* label, const QString& start) {
        ProcessEventsUntil([&] { return label->text().startsWith(start); });
        return label->text();
    }
};

TEST_F(ServiceStatusTest, ShowsPortEncoderSessionServedRequestsAndWaitingJournalRows) {
    // With SaveDoorlockRecord on and no Client.db, the issued card's record cannot be stored, so
    // it counts as waiting.
    std::filesystem::remove(folder.Path("Client.db"));  // journal rows have to wait
    Start("[DoorlockOption]\r\nSaveDoorlockRecord=1\r\n");
    const TServiceStatus& status = *form->Status;
    EXPECT_EQ(status.PortLabel->text(),
              QStringLiteral("端口 %1").arg(service->Host().ListeningPort()));
    EXPECT_EQ(status.EncoderLabel->text(), QStringLiteral("编码器: 已打开"));
    EXPECT_EQ(status.ServedLabel->text(), QStringLiteral("已应答: 0"));
    EXPECT_FALSE(status.PendingLabel->isVisibleTo(form.get()));
    EXPECT_FALSE(status.FiasLabel->isVisibleTo(form.get()));  // the link is off

    Request(IssueCardRequest("01", "0"));
    Request("<DoorRequest type=\"Unknown\"/>");  // no reply: not served
    Request("<DoorRequest type=\"ReadCard\"/>");
    ASSERT_TRUE(WaitForRows(3));
    // Three requests were sent, but the Unknown one got no reply, so only 2 are counted. Only the
    // issued card's record waits.
    EXPECT_EQ(status.ServedLabel->text(), QStringLiteral("已应答: 2"));
    EXPECT_TRUE(status.PendingLabel->isVisibleTo(form.get()));
    EXPECT_EQ(status.PendingLabel->text(), QStringLiteral("待写记录: 1"));

    // The encoder is closed through the host's Queue; the label follows on a later refresh.
    service->Host().Queue.Submit([driver = service->DoorlockDriver] { driver->Close(); });
    EXPECT_EQ(WaitForText(status.EncoderLabel, QStringLiteral("编码器: 未打开")),
              QStringLiteral("编码器: 未打开"));
}

TEST_F(ServiceStatusTest, ShowsTheFiasLinkWhenItIsOn) {
    // Both ports are free now. The second is never opened, so the client mode keeps trying to
    // connect to it.
    const uint16_t fiasPort = FreePort();
    const uint16_t absentPort = FreePort();
    const struct {
        std::string fias;
        QString shown;
    } cases[] = {
        {"Mode=2\r\nPort=" + std::to_string(fiasPort),
         QStringLiteral("FIAS: 监听端口 %1").arg(fiasPort)},
        {"Mode=1\r\nHost=127.0.0.1\r\nPort=" + std::to_string(absentPort),
         QStringLiteral("FIAS: 正在连接 127.0.0.1:%1").arg(absentPort)},
        {"Mode=1", QStringLiteral("FIAS: 关闭")},  // no host: the link does not start
    };
    for (const auto& link : cases) {
        // The form is reset before the service because it was built over that service; the
        // fixture's destructor keeps the same order.
        form.reset();
        service.reset();
        Start("[Fias]\r\n" + link.fias + "\r\n");
        EXPECT_TRUE(form->Status->FiasLabel->isVisibleTo(form.get())) << link.fias;
        EXPECT_EQ(form->Status->FiasLabel->text(), link.shown) << link.fias;
    }

    form.reset();
    service.reset();
    Start("[Fias]\r\nMode=2\r\nPort=" + std::to_string(fiasPort) + "\r\n");
    // The test client connects to the listening link port. The label first shows the connection
    // with the client's address, then a healthy link once a record arrives from it.
    TestClient pms(fiasPort);
    const QString connected =
        WaitForStart(form->Status->FiasLabel, QStringLiteral("FIAS: 已连接 127.0.0.1:"));
    EXPECT_TRUE(connected.startsWith(QStringLiteral("FIAS: 已连接 127.0.0.1:")))
        << connected.toStdString();
    pms.Send("\x02LA|DA081205|TI100000|\x03");
    const QString alive =
        WaitForStart(form->Status->FiasLabel, QStringLiteral("FIAS: 链路正常 127.0.0.1:"));
    EXPECT_TRUE(alive.startsWith(QStringLiteral("FIAS: 链路正常 127.0.0.1:")))
        << alive.toStdString();
}

}  // namespace
