#include "MainWindowFixture.h"
#include "gui/DoorlockTestForm.h"
#include "gui/ServiceSettingsForm.h"
#include "gui/ShownText.h"
#include "gui/Translation.h"
#include "support/LogLines.h"

#include <QAction>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTranslator>

#include <algorithm>

namespace {

class TranslationTest : public MainWindowFixture {
protected:
    ~TranslationTest() override {
        if (translator) {
            QApplication::removeTranslator(translator);
            delete translator;
        }
    }

    QTranslator* translator = nullptr;
};

TEST_F(TranslationTest, ChineseSystemsKeepTheSourceTexts) {
    for (const QLocale& locale :
         {QLocale(QLocale::Chinese, QLocale::China), QLocale(QLocale::Chinese, QLocale::Taiwan)}) {
        EXPECT_EQ(InstallTranslation(*qApp, locale), nullptr) << locale.name().toStdString();
    }
    EXPECT_EQ(ShownText("提示"), QStringLiteral("提示"));
}

// Under an English locale the window speaks English; the log and the wire do not change.
TEST_F(TranslationTest, TheWindowInEnglishLeavesTheLogAndTheWireAsTheyAre) {
    translator = InstallTranslation(*qApp, QLocale(QLocale::English, QLocale::UnitedKingdom));
    ASSERT_NE(translator, nullptr);
    Start();

    EXPECT_EQ(form->windowTitle(), QStringLiteral("CorvaneHalvex Door Lock Interface"));
    QStringList menus;
    for (QAction* menu : form->menuBar()->actions()) {
        menus << menu->text();
    }
    EXPECT_EQ(menus, (QStringList{"&File", "&Tools", "&Help"}));
    EXPECT_EQ(form->ServiceSettingsAction->text(), QStringLiteral("&Service Settings..."));
    EXPECT_EQ(form->Traffic->Table->model()->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("Time"));
    EXPECT_EQ(ShownText(InfoOf(smPolice).title), QStringLiteral("CorvaneHalvex Police Interface"));
    EXPECT_EQ(ShownText(InfoOf(smMember).title),
              QStringLiteral("CorvaneHalvex Member Card Interface"));

    // The start line is a log line: as it is in every language.
    EXPECT_EQ(form->InfoMemo->toPlainText(), QStringLiteral("门锁接口监听服务器已经启动..."));
    const std::string reply = Request(IssueCardRequest("01", "0"));
    EXPECT_NE(reply.find("<ResultMessage>发卡成功</ResultMessage>"), std::string::npos) << reply;
    const std::vector<std::string> log = LogEntries(ReadLogFolderText(folder.Dir()));
    for (const char* line : {"发卡成功,卡号为:1001", "房间(01)发卡成功", "完成一次操作"}) {
        EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
    }

    ModalScript script;
    script.Then(On<TDoorlockTestForm>([](TDoorlockTestForm& test) {
        EXPECT_EQ(test.windowTitle(), QStringLiteral("Test"));
        EXPECT_EQ(test.WriteCardBtn->text(), QStringLiteral("Write Card"));
        ClickAndWait(test.WriteCardBtn);
        EXPECT_EQ(test.StatusTxt->text(), QStringLiteral("Write Card succeeded, card no. 1002"));
        test.reject();
    }));
    form->TestAction->trigger();
    EXPECT_TRUE(script.Finished());
}

}  // namespace
