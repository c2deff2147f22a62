/*
 * Tests the service settings dialog opened from the main window, which sits behind the password
 * dialog. On OK with invalid values it stays open and lists each bad value with its file, section
 * and key, without writing anything. On OK with valid values it writes Option.ini, applies the
 * card settings at once and reports which keys take effect only after a restart. A wrong password
 * leads to an error box and back to the password dialog.
 */
#include "MainWindowFixture.h"
#include "gui/ServiceSettingsForm.h"
#include "host/settings/ProfileFile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class ServiceSettingsFormTest : public MainWindowFixture {
protected:
    // Fields are looked up by their ini key; the cast gives null when that key's widget is not a
    // line edit.
    static QLineEdit* Edit(TServiceSettingsForm& form, const char* key) {
        return qobject_cast<QLineEdit*>(form.Field(key));
    }
};

TEST_F(ServiceSettingsFormTest, RefusesABadPortAndSavesAGoodOneBehindThePassword) {
    Start("Password=secret\r\n[DoorlockOption]\r\nDelayMinutes=5\r\n");
    const std::string before = folder.ReadFile("Option.ini");
    ModalScript script;
    script.Then(EnterPassword("secret"))
        .Then(On<TServiceSettingsForm>([&](TServiceSettingsForm& form) {
            EXPECT_EQ(Edit(form, "DoorlockPortNo")->text(), QStringLiteral("0"));
            EXPECT_EQ(Edit(form, "DelayMinutes")->text(), QStringLiteral("5"));
            EXPECT_EQ(qobject_cast<QComboBox*>(form.Field("Mode"))->currentIndex(), 0);
            // 70000 is above 65535 and "noon" is not an HH:MM time. Both are reported in one
            // message, port first, and focus goes to the port field.
            Edit(form, "DoorlockPortNo")->setText("70000");
            Edit(form, "CheckOutTime")->setText("noon");
            form.OKBtn->click();
            // Refused in the dialog, naming each value; nothing written.
            EXPECT_TRUE(form.isVisible());
            EXPECT_EQ(form.ProblemLabel->text(),
                      QStringLiteral("未保存, 请改正:\n") +
                          QString::fromStdString(folder.Path("Option.ini")) +
                          QStringLiteral(" [SysOption] DoorlockPortNo=70000: 不在 0-65535 之内, "
                                         "服务器无法在此端口监听\n") +
                          QString::fromStdString(folder.Path("Option.ini")) +
                          QStringLiteral(" [Fias] CheckOutTime=noon: 不是 HH:MM, 按 12:00 执行"));
            EXPECT_EQ(form.focusWidget(), form.Field("DoorlockPortNo"));
            // Comparing with the text read before the edits shows that a refused save leaves the
            // file exactly as it was.
            EXPECT_EQ(folder.ReadFile("Option.ini"), before);

            // The spaces around the port are accepted; the file later holds plain 9000.
            Edit(form, "DoorlockPortNo")->setText(" 9000 ");
            Edit(form, "CheckOutTime")->setText("11:30");
            Edit(form, "DelayMinutes")->setText("20");
            qobject_cast<QCheckBox*>(form.Field("SaveDoorlockRecord"))->setChecked(true);
            qobject_cast<QComboBox*>(form.Field("Mode"))->setCurrentIndex(2);
            // The click is queued because it opens the information box, whose own loop has to run
            // for the next step.
            ClickLater(form.OKBtn);
        }))
        .Then(
            Message(QStringLiteral("提示"),
                    QStringLiteral("设置已保存。以下设置在重新启动服务后生效:\n"
                                   "[SysOption] DoorlockPortNo\n[Fias] Mode\n[Fias] CheckOutTime"),
                    QMessageBox::Information));
    form->ServiceSettingsAction->trigger();
    // The script is already finished when trigger returns, because every dialog in the chain ran
    // inside the action.
    EXPECT_TRUE(script.Finished());

    const ProfileFile file(folder.Path("Option.ini"));
    EXPECT_EQ(file.ReadValue("SysOption", "DoorlockPortNo"), "9000");
    // The password is not one of the edited fields and survives the save unchanged.
    EXPECT_EQ(file.ReadValue("SysOption", "Password"), "secret");
    EXPECT_EQ(file.ReadValue("DoorlockOption", "DelayMinutes"), "20");
    EXPECT_EQ(file.ReadValue("Fias", "Mode"), "2");
    EXPECT_EQ(file.ReadValue("Fias", "CheckOutTime"), "11:30");
    // The card settings are in force for the next request; the server listens where it did.
    EXPECT_EQ(service->Host().SysOption.DelayMinutes, 20);
    EXPECT_TRUE(service->Host().SysOption.SaveDoorlockRecord);
    // The port change needs a restart, so the server still listens on the port it picked from 0.
    EXPECT_NE(service->Host().ListeningPort(), 9000);
}

TEST_F(ServiceSettingsFormTest, AWrongPasswordOpensNothing) {
    Start("Password=secret\r\n");
    ModalScript script;
    script.Then(EnterPassword("guess"))
        .Then(Message(QStringLiteral("提示"), QStringLiteral("密码错误 ！"), QMessageBox::Critical))
        .Then(On<TCheckPasswordForm>([](TCheckPasswordForm& form) { form.reject(); }));
    form->ServiceSettingsAction->trigger();
    EXPECT_TRUE(script.Finished());
}

}  // namespace
