/*
 * Drives the main window over a real service built in a sandbox program folder: its title and
 * menus, the password asked before closing and before options, the password change, the options
 * dialog, the doorlock test dialog over the encoder simulator, a port already in use, and the
 * police and member-card modes over fake providers. Modal dialogs are answered by a ModalScript,
 * whose steps run in order as each dialog opens: each step checks the dialog, fills it in and
 * schedules a button click with ClickLater. MainFormTest::Start writes the options, points the
 * simulator at the folder and creates the service and then the window, which its destructor
 * releases in reverse order.
 */
#include "gui/MainForm.h"

#include "../modes/FakeProviders.h"
#include "DialogSteps.h"
#include "gui/ChangePasswordForm.h"
#include "gui/CheckPasswordForm.h"
#include "gui/DoorlockGui.h"
#include "gui/DoorlockTestForm.h"
#include "gui/MemberTestForm.h"
#include "gui/OptionForm.h"
#include "host/settings/PasswordHash.h"
#include "host/settings/ProfileFile.h"
#include "lock/LockDll.h"
#include "service/ServiceApplication.h"
#include "support/ChildProcess.h"
#include "support/ProgramFolder.h"
#include "support/TestClient.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>

namespace {

// Each test calls Start itself, so it can pass its own options first.
class MainFormTest : public testing::Test {
protected:
    void Start(
        const std::string& options = "[SysOption]\r\nDoorlockPortNo=0\r\nPassword=secret\r\n") {
        folder.WriteFile("Option.ini", options);
        setenv("ENCODERSIM_DIR", folder.Dir().c_str(), 1);
        EndSession();
        service = CreateDesktopService(folder.Dir(), smDoorlock);
        form = std::make_unique<TMainForm>(*service);
        form->show();
    }

    ~MainFormTest() override {
        // The window was built over the service, so it goes first.
        form.reset();
        service.reset();
        unsetenv("ENCODERSIM_DIR");
    }

    std::string Request(const std::string& text) {
        // Each request is ended with a NUL byte, which marks the end of one message.
        return Exchange(service->Host().ListeningPort(), text + '\0');
    }

    ProgramFolder folder{"Client.db", "Install.ini"};
    std::unique_ptr<TServiceApplication> service;
    std::unique_ptr<TMainForm> form;
    // The caption of the message boxes the window's dialogs show.
    const QString kCaption = QStringLiteral("提示");
};

TEST_F(MainFormTest, OpensWithTitleMenusAndTheStartLine) {
    Start();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("CorvaneHalvex门锁接口"));
    // The window opens at a fixed size.
    EXPECT_EQ(form->size(), QSize(873, 500));
    EXPECT_EQ(form->InfoMemo->toPlainText(), QStringLiteral("门锁接口监听服务器已经启动..."));
    EXPECT_TRUE(form->InfoMemo->isReadOnly());
    EXPECT_EQ(form->ExitAction->text(), QStringLiteral("退出(&X)"));
    EXPECT_EQ(form->OptionAction->text(), QStringLiteral("选项(&O)..."));
    EXPECT_EQ(form->ChangePasswordAction->text(), QStringLiteral("更改管理员密码(&C)"));
    EXPECT_EQ(form->AboutAction->text(), QStringLiteral("关于(&A)..."));
    EXPECT_EQ(form->TestAction->text(), QStringLiteral("测试(&T)"));
}

TEST_F(MainFormTest, CloseNeedsThePasswordAndCancelKeepsServing) {
    Start();
    {
        ModalScript script;
        // Cancelling the prompt refuses the close, so close returns false and the service keeps
        // serving.
        script.Then(
            On<TCheckPasswordForm>([](TCheckPasswordForm& form) { ClickLater(form.btnCancel); }));
        EXPECT_FALSE(form->close());
    }
    // Any result code shows the listener still answers after the refused close.
    EXPECT_NE(Request("<r type=\"ReadCard\"/>").find("<ResultCode>"), std::string::npos);

    ModalScript script;
    // The first entry differs from the password only in case and is refused; the prompt then stays
    // open with that entry, and the same password with spaces and a tab around it is accepted.
    script.Then(EnterPassword("Secret"))
        .Then(Message(kCaption, QStringLiteral("密码错误 ！"), QMessageBox::Critical))
        .Then(On<TCheckPasswordForm>([](TCheckPasswordForm& form) {
            EXPECT_EQ(form.edtPswd->text(), QStringLiteral("Secret"));  // the wrong entry stays
            EXPECT_TRUE(form.isVisible());
            form.edtPswd->setText(QStringLiteral("  secret \t"));
            ClickLater(form.btnOK);
        }));
    // close runs the whole script inside its modal dialogs and returns true once the right
    // password is given.
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(script.Finished());
}

TEST_F(MainFormTest, PasswordChangeStoresTheHashedForm) {
    Start();
    ModalScript script;
    script.Then(EnterPassword("secret"))
        .Then(On<TChangePasswordForm>([](TChangePasswordForm& form) {
            form.edtPswd->setText("new one");
            form.edtConfirmPswd->setText("new One");
            ClickLater(form.btnOK);
        }))
        .Then(Message(kCaption, QStringLiteral("您两次输入的密码不一致，请重新输入！"),
                      QMessageBox::Critical))
        .Then(On<TChangePasswordForm>([](TChangePasswordForm& form) {
            EXPECT_EQ(form.edtConfirmPswd->text(), QStringLiteral("new One"));
            // The confirmation with spaces around it matches, so surrounding blanks are not part
            // of the new password.
            form.edtConfirmPswd->setText(" new one ");
            ClickLater(form.btnOK);
        }))
        .Then(Message(kCaption, QStringLiteral("管理员密码更改成功！"), QMessageBox::Information));
    form->ChangePasswordAction->trigger();
    EXPECT_TRUE(script.Finished());

    // The new password goes to Option.ini in hashed form, and the running options accept it too.
    const auto stored = ProfileFile(folder.Path("Option.ini")).ReadValue("SysOption", "Password");
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(IsStoredPasswordForm(*stored));
    EXPECT_TRUE(PasswordMatchesStored(*stored, "new one"));
    EXPECT_TRUE(service->Host().SysOption.PasswordMatches("new one"));
}

TEST_F(MainFormTest, CancelledPromptOpensNoFurtherDialog) {
    Start();
    ModalScript script;
    // Rejecting the prompt ends the action; no options dialog follows and the script has no
    // further step.
    script.Then(On<TCheckPasswordForm>([](TCheckPasswordForm& form) { form.reject(); }));
    form->OptionAction->trigger();
    EXPECT_TRUE(script.Finished());
    // Nothing was written, so the port name is still absent from the file.
    EXPECT_EQ(ProfileFile(folder.Path("Option.ini")).ReadValue("DoorlockOption", "PortName"),
              std::nullopt);
}

TEST_F(MainFormTest, OptionsOkSavesAndCancelChangesNothing) {
    Start(
        "[SysOption]\r\nDoorlockPortNo=0\r\nPassword=secret\r\n"
        "[DoorlockOption]\r\nPortName=com2\r\nSoftwareName=XYZ\r\nCommonGate=05\r\n");
    {
        ModalScript script;
        script.Then(EnterPassword("secret"))
            .Then(On<TOptionForm>([](TOptionForm& form) {
                // The stored com2 is shown in capitals.
                EXPECT_EQ(form.PortNameCmb->currentText(), QStringLiteral("COM2"));
                // XYZ is not in the list, so nothing is selected, and OK then saves an empty
                // software name.
                EXPECT_EQ(form.SoftwareNameCmb->currentIndex(), -1);
                EXPECT_EQ(form.CommonGateEdit->text(), QStringLiteral("05"));
                form.VersionNameCmb->setEditText("V90");
                form.CommonGateEdit->setText("07");
                ClickLater(form.OKBtn);
            }))
            .Then(Message(kCaption, QStringLiteral("请重新启动程序,以启用设置的参数！"),
                          QMessageBox::Information));
        form->OptionAction->trigger();
    }
    const TOption& option = service->Host().Option;
    EXPECT_EQ(option.PortName, "COM2");
    EXPECT_EQ(option.SoftwareName, "");
    EXPECT_EQ(option.VersionName, "V90");
    EXPECT_EQ(option.VersionCode(), 8);
    EXPECT_EQ(option.CommonGate, "07");
    const ProfileFile file(folder.Path("Option.ini"));
    // The file keeps 00 for the gate, while the running options hold the edited 07.
    EXPECT_EQ(file.ReadValue("DoorlockOption", "CommonGate"), "00");
    EXPECT_EQ(file.ReadValue("DoorlockOption", "VersionName"), "V90");
    // A copy of the file, to prove that Cancel writes nothing.
    const std::string saved = folder.ReadFile("Option.ini");

    ModalScript script;
    script.Then(EnterPassword("secret")).Then(On<TOptionForm>([](TOptionForm& form) {
        // Cancel must undo both edits, the port choice and the server text.
        form.PortNameCmb->setCurrentIndex(7);
        form.ServerEdit->setText("elsewhere");
        ClickLater(form.CancelBtn);
    }));
    form->OptionAction->trigger();
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(option.PortName, "COM2");
    // The server keeps its value (local).
    EXPECT_EQ(option.Server, "(local)");
    EXPECT_EQ(folder.ReadFile("Option.ini"), saved);
}

TEST_F(MainFormTest, TestDialogWritesAndReadsTheSimulatedCard) {
    // No password in these options; the test dialog asks for none anyway.
    Start("[SysOption]\r\nDoorlockPortNo=0\r\n[DoorlockOption]\r\nSaveDoorlockRecord=1\r\n");
    ModalScript script;
    script
        .Then(On<TDoorlockTestForm>([](TDoorlockTestForm& form) {
            form.CheckInDateTimeTxt->setText("2008-12-01 14:05:00");
            form.CheckOutDateTimeTxt->setText("2008-12-03 12:00:00");
            ClickAndWait(form.WriteCardBtn);  // no dialog: clicked at once
            // The simulator gives card numbers from 1001, so the next write gets 1002.
            EXPECT_EQ(form.StatusTxt->text(), QStringLiteral("写卡成功, 卡号 1001"));
            EXPECT_EQ(form.CardNoTxt->text(), QStringLiteral("1001"));
            ClickAndWait(form.EraseCardBtn);
            EXPECT_EQ(form.StatusTxt->text(), QStringLiteral("销卡成功"));
            ClickAndWait(form.ReadCardBtn);
            // Reading an erased card fails, and the status shows the encoder's code.
            EXPECT_EQ(form.StatusTxt->text(), QStringLiteral("读卡失败 (编码器代码 FFFF0003)"));
            ClickAndWait(form.WriteCardBtn);
            ClickAndWait(form.ReadCardBtn);
            EXPECT_EQ(form.StatusTxt->text(), QStringLiteral("读卡成功, 卡号 1002"));
            EXPECT_EQ(form.CardNoTxt->text(), QStringLiteral("1002"));
            // Month 13 makes the check-out time invalid, so the write is refused with an error box
            // before reaching the encoder.
            form.CheckOutDateTimeTxt->setText("2008-13-01 12:00:00");
            ClickLater(form.WriteCardBtn);
        }))
        .Then(Message(QStringLiteral("CorvaneHalvex门锁接口"),
                      QStringLiteral("'2008-13-01 12:00:00' is not a valid date and time."),
                      QMessageBox::Critical))
        .Then(On<TDoorlockTestForm>([](TDoorlockTestForm& form) { form.reject(); }));
    form->TestAction->trigger();  // no password asked
    EXPECT_TRUE(script.Finished());

    int writes = 0;
    // Each write that reached the encoder leaves one NewKey line with this prefix in the
    // simulator's log.
    for (const std::string& line : folder.ReadLines("EncoderSim.log")) {
        writes += line.starts_with(
            "NewKey\t1\t3031\tNULL\t323030383132303131343035323030383132303331323030\t54657374");
    }
    EXPECT_EQ(writes, 2);  // the bad date reached nothing
}

// A click while a PMS request holds the encoder waits its turn without freezing the window, and
// reads the card that request wrote.
TEST_F(MainFormTest, TestDialogKeepsTheWindowLiveWhileARequestHoldsTheEncoder) {
    // The simulator waits 400 ms on each step, so the request below holds the encoder long enough
    // for the dialog's click to arrive.
    folder.WriteFile("EncoderSim.ini", "[Encoder]\r\nDelayMs=400\r\n");
    Start();
    const uint16_t port = service->Host().ListeningPort();
    // Plays the PMS client on its own thread, since the window's thread must stay free for the
    // dialog.
    std::thread pms([port] {
        Exchange(port, std::string(
                           "<DoorRequest type=\"IssueCard\"><RequestID/><A>R</A><A>00</A><A>01</A>"
                           "<A>301</A><A>G</A><A>2008-12-01</A><A>14:00:00</A><A>2008-12-03</A>"
                           "<A>12:00:00</A><A>0</A></DoorRequest>") +
                           '\0');
    });
    // Waits until an EraseKeyCard entry is the log's last line, so the request is using the
    // encoder before the click.
    ASSERT_TRUE(ProcessEventsUntil([this] {
        return !folder.ReadLines("EncoderSim.log").empty() &&
               folder.ReadLines("EncoderSim.log").back().starts_with("EraseKeyCard");
    }));
    ModalScript script;
    script.Then(On<TDoorlockTestForm>([](TDoorlockTestForm& form) {
        form.ReadCardBtn->click();
        // While the read waits for the encoder, both card buttons are disabled and the busy cursor
        // is set.
        EXPECT_FALSE(form.ReadCardBtn->isEnabled());
        EXPECT_FALSE(form.WriteCardBtn->isEnabled());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        // Timer ticks prove the event loop keeps running while the read waits.
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(20);
        EXPECT_TRUE(ProcessEventsUntil([&] { return ticks >= 5; }));  // the loop runs on
        EXPECT_EQ(form.CardNoTxt->text(), QString());                 // the card is not read yet
        // Neither Escape nor close ends the dialog while its step has still to run.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&form, &escape);
        EXPECT_FALSE(form.close());  // not while its step is still to come
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(ProcessEventsUntil([&form] { return form.ReadCardBtn->isEnabled(); }));
        EXPECT_EQ(form.CardNoTxt->text(), QStringLiteral("1001"));  // after the request, not before
        // The busy cursor is removed once the step has ended.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        form.reject();
    }));
    form->TestAction->trigger();
    // The client thread is joined before the script is checked, so the request's reply has
    // arrived.
    pms.join();
    EXPECT_TRUE(script.Finished());
}

TEST(MainFormPortTest, PortInUseShowsTheErrorAndTheWindowStillOpens) {
    // TakenPort holds the port open, so the service cannot bind it.
    const TakenPort taken;
    ProgramFolder folder{"Install.ini"};
    folder.WriteFile("Option.ini",
                     "[SysOption]\r\nDoorlockPortNo=" + std::to_string(taken.Port()) + "\r\n");
    setenv("ENCODERSIM_DIR", folder.Dir().c_str(), 1);
    {
        TServiceApplication service(folder.Dir(), smDoorlock);
        // The script is set up before the window is built, since the bind error box appears while
        // the window is being created.
        ModalScript script;
        script.Then(
            Message(QStringLiteral("CorvaneHalvex门锁接口"),
                    QStringLiteral("Could not bind socket. Address and port are already in use."),
                    QMessageBox::Critical));
        TMainForm form(service);
        EXPECT_TRUE(script.Finished());
        // The window opens anyway and shows its start line.
        EXPECT_EQ(form.InfoMemo->toPlainText(), QStringLiteral("门锁接口监听服务器已经启动..."));
    }
    unsetenv("ENCODERSIM_DIR");
}

// The window in the police and member-card modes, over fake providers.
class MainFormModesTest : public testing::Test {
protected:
    MainFormModesTest() {
        // Both ports are 0, so either mode listens on a free port.
        folder.WriteFile("Option.ini",
                         "[SysOption]\r\nPolicePortNo=0\r\nMemberPortNo=0\r\nPassword=secret\r\n");
        setenv("ENCODERSIM_DIR", folder.Dir().c_str(), 1);
    }
    ~MainFormModesTest() override { unsetenv("ENCODERSIM_DIR"); }

    ProgramFolder folder{"Install.ini"};
};

TEST_F(MainFormModesTest, MemberModeTestDialogUsesTheChannelRuleAndShowsTheNumberUnfiltered) {
    TServiceApplication service(folder.Dir(), smMember);
    auto fake = std::make_unique<FakeMember>();
    FakeMember& member = *fake;
    service.InstallMemberProvider(std::move(fake));
    TMainForm form(service);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("CorvaneHalvex会员卡接口"));
    EXPECT_EQ(form.InfoMemo->toPlainText(), QStringLiteral("会员卡接口监听服务器已经启动..."));

    ModalScript script;
    script.Then(On<TMemberTestForm>([](TMemberTestForm& dialog) {
        // Reading fills the number and password fields with the fake card's values as they are,
        // special characters included.
        ClickAndWait(dialog.ReadCardBtn);
        EXPECT_EQ(dialog.CardNoEdit->text(), QStringLiteral("12-34 AB"));
        EXPECT_EQ(dialog.PasswordEdit->text(), QStringLiteral("p&w"));
        dialog.CardNoEdit->setText("9-9");
        dialog.ChannelCmb->setCurrentIndex(1);
        ClickAndWait(dialog.WriteCardBtn);
        // The channel typed with a trailing space gives the same call as choosing the second
        // entry, so the typed name is matched without the space.
        dialog.ChannelCmb->setEditText(QStringLiteral("酒店会员卡 "));
        ClickAndWait(dialog.WriteCardBtn);
        ClickAndWait(dialog.OpenPortBtn);
        dialog.reject();
    }));
    form.TestAction->trigger();
    // The fake records each call with its arguments; the card number passes through as typed.
    EXPECT_EQ(member.calls, (std::vector<std::string>{"ReadCard(0,-1)", "WriteCard(9-9,,,,11)",
                                                      "WriteCard(9-9,,,,11)", "Open"}));

    ModalScript options;
    // In this mode the options action, once the password is given, hands over to the provider's
    // own options.
    options.Then(EnterPassword("secret"));
    form.OptionAction->trigger();
    EXPECT_EQ(member.calls.back(), "ShowOptions");
}

TEST_F(MainFormModesTest, PoliceModeTestShowsTheGuestText) {
    TServiceApplication service(folder.Dir(), smPolice);
    auto fake = std::make_unique<FakePolice>();
    FakePolice& police = *fake;
    service.InstallPoliceProvider(std::move(fake));
    TMainForm form(service);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("CorvaneHalvex公安接口"));

    ModalScript script;
    // The first test shows the fake guest as text in an information box.
    script.Then(On<QMessageBox>([](QMessageBox& box) {
        EXPECT_TRUE(box.text().startsWith(QStringLiteral("<Guest><RoomNo>0101</RoomNo>")));
        EXPECT_TRUE(box.text().endsWith(QStringLiteral("</Guest>")));
        ClickLater(box.button(QMessageBox::Ok));
    }));
    // A GenderID that is no number: the error box instead.
    script.Then(Message(QStringLiteral("CorvaneHalvex公安接口"),
                        QStringLiteral("'x' is not a valid integer value."),
                        QMessageBox::Critical));
    form.TestAction->trigger();
    // Waits until the first box has been answered and only the error step remains.
    ASSERT_TRUE(ProcessEventsUntil([&script] { return script.Pending() == 1; }));
    // The change runs on the host's queue, in turn with the provider calls made there.
    service.Host().Queue.Submit([&police] { police.guest.GenderID = "x"; });
    // The second test hits the non-numeric GenderID and shows the error box instead.
    form.TestAction->trigger();
    EXPECT_TRUE(ProcessEventsUntil([&script] { return script.Finished(); }));
}

}  // namespace
