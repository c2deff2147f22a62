/*
 * Tests the main window in the police and member modes, and the about box in each mode, with fake
 * providers in place of the real ones. Each test starts a service over a fresh program folder
 * whose Option.ini sets both ports to 0 and an options password. Each test also points the encoder
 * simulator at that folder. The window's dialogs are answered by ModalScript steps, which run
 * inside the nested loop of each triggered action.
 */
#include "gui/MainForm.h"

#include "../modes/FakeProviders.h"
#include "DialogSteps.h"
#include "gui/AboutForm.h"
#include "gui/CheckPasswordForm.h"
#include "gui/MemberTestForm.h"
#include "lock/LockDll.h"
#include "service/ServiceApplication.h"
#include "support/ProgramFolder.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The environment variable is set in the constructor and removed in the destructor, so it does not
// outlast the test.
class ModesFormTest : public testing::Test {
protected:
    ModesFormTest() {
        folder.WriteFile("Option.ini", "[SysOption]\r\nPolicePortNo=0\r\nMemberPortNo=0\r\nPassword=secret\r\n");
        setenv("ENCODERSIM_DIR", folder.Dir().c_str(), 1);
    }
    ~ModesFormTest() override { unsetenv("ENCODERSIM_DIR"); }

    ProgramFolder folder{"Install.ini"};
};

// The fake records each call as text. The expected list shows the card being read, then two
// writes, and then the port being opened. One write has its channel chosen by index and the other
// has it typed with a trailing space, and both reach the provider as 11.
TEST_F(ModesFormTest, MemberModeTestDialogUsesTheChannelRuleAndShowsTheNumberUnfiltered) {
    TServiceApplication service(folder.Dir(), smMember);
    auto fake = std::make_unique<FakeMember>();
    // A reference is kept before ownership moves into the service, so the test can still read the
    // recorded calls.
    FakeMember& member = *fake;
    service.InstallMemberProvider(std::move(fake));
    TMainForm form(service);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("CorvaneHalvex会员卡接口"));
    EXPECT_EQ(form.InfoMemo->toPlainText(), QStringLiteral("会员卡接口监听服务器已经启动..."));

    ModalScript script;
    script.Then(On<TMemberTestForm>([](TMemberTestForm& dialog) {
        ClickAndWait(dialog.ReadCardBtn);
        EXPECT_EQ(dialog.CardNoEdit->text(), QStringLiteral("12-34 AB"));
        EXPECT_EQ(dialog.PasswordEdit->text(), QStringLiteral("p&w"));
        dialog.CardNoEdit->setText("9-9");
        dialog.ChannelCmb->setCurrentIndex(1);
        ClickAndWait(dialog.WriteCardBtn);
        dialog.ChannelCmb->setEditText(QStringLiteral("酒店会员卡 "));
        ClickAndWait(dialog.WriteCardBtn);
        ClickAndWait(dialog.OpenPortBtn);
        dialog.reject();
    }));
    // trigger returns only after the dialog closes, so every call the script caused is recorded by
    // the next line.
    form.TestAction->trigger();
    EXPECT_EQ(member.calls, (std::vector<std::string>{"ReadCard(0,-1)", "WriteCard(9-9,,,,11)", "WriteCard(9-9,,,,11)", "Open"}));

    ModalScript options;
    // The options action asks for the password first; only with the right one does it reach the
    // provider's ShowOptions.
    options.Then(EnterPassword("secret"));
    form.OptionAction->trigger();
    EXPECT_EQ(member.calls.back(), "ShowOptions");
}

TEST_F(ModesFormTest, PoliceModeTestShowsTheGuestText) {
    TServiceApplication service(folder.Dir(), smPolice);
    auto fake = std::make_unique<FakePolice>();
    FakePolice& police = *fake;
    service.InstallPoliceProvider(std::move(fake));
    TMainForm form(service);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("CorvaneHalvex公安接口"));

    ModalScript script;
    script.Then(On<QMessageBox>([](QMessageBox& box) {
        EXPECT_TRUE(box.text().startsWith(QStringLiteral("<Guest><RoomNo>0101</RoomNo>")));
        EXPECT_TRUE(box.text().endsWith(QStringLiteral("</Guest>")));
        // The click is queued so the box's own exec loop handles it after this step returns.
        ClickLater(box.button(QMessageBox::Ok));
    }));
    // A GenderID that is no number: the error box instead.
    script.Then(Message(QStringLiteral("CorvaneHalvex公安接口"), QStringLiteral("'x' is not a valid integer value."),
                        QMessageBox::Critical));
    form.TestAction->trigger();
    // Pending dropping to 1 means the first box was dealt with and only the error step is left, so
    // the guest can now be changed.
    ASSERT_TRUE(ProcessEventsUntil([&script] { return script.Pending() == 1; }));
    // The guest is changed through the host's Queue before the second trigger, so the second test
    // run sees the non-numeric GenderID.
    service.Host().Queue.Submit([&police] { police.guest.GenderID = "x"; });
    form.TestAction->trigger();
    EXPECT_TRUE(ProcessEventsUntil([&script] { return script.Finished(); }));
}

TEST_F(ModesFormTest, AboutBoxFollowsTheMode) {
    const std::pair<TServiceMode, const char*> cases[] = {
        {smDoorlock, "关于 CorvaneHalvex门锁接口"}, {smPolice, "关于 CorvaneHalvex公安接口"},
        {smMember, "关于 CorvaneHalvex会员卡接口"}};
    // Each mode must give its own caption, while the version line is the same for all three.
    for (const auto& [mode, caption] : cases) {
        TAboutForm about(mode);
        EXPECT_EQ(about.windowTitle(), QString::fromUtf8(caption));
        EXPECT_EQ(about.lblVersion->text(), QStringLiteral("版本 1.0.0.0"));
    }
}

}  // namespace
