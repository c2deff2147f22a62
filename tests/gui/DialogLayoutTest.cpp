/*
 * Runs every dialog of the program through a layout check, once with the default Chinese texts and
 * once after installing the English translation. The boolean test parameter picks the language in
 * SetUp, before the main window starts, and the destructor removes and frees the translator it
 * installed. Each dialog is built fresh by its own factory, shown at its own font and then at
 * double size, and checked with ExpectNothingCutOrOverlapping.
 */
#include "../modes/FakeProviders.h"
#include "LayoutCheck.h"
#include "MainWindowFixture.h"
#include "gui/AboutForm.h"
#include "gui/ChangePasswordForm.h"
#include "gui/CheckPasswordForm.h"
#include "gui/DoorlockTestForm.h"
#include "gui/MemberTestForm.h"
#include "gui/OptionForm.h"
#include "gui/ServiceSettingsForm.h"
#include "gui/Translation.h"

#include <QLocale>
#include <QTranslator>

#include <functional>
#include <memory>

namespace {

// Each dialog, in Chinese and in English, at its own font and at twice that: its layout makes
// room, so no text is cut and no control covers another.
class DialogLayoutTest : public MainWindowFixture, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        // The translator has to be in place before Start, so that the main window and every dialog
        // built afterwards load the English texts.
        if (GetParam()) {
            translator =
                InstallTranslation(*qApp, QLocale(QLocale::English, QLocale::UnitedStates));
            ASSERT_NE(translator, nullptr);
        }
        Start();
    }
    ~DialogLayoutTest() override {
        if (translator) {
            QApplication::removeTranslator(translator);
            delete translator;
        }
    }

    static void Check(QDialog& dialog) {
        for (const int scale : {1, 2}) {
            QFont font = dialog.font();
            if (scale == 2) {
                // A font given in points has no pixel size, and pixelSize returns -1 for it, so
                // such a font jumps to a fixed 24 pixels instead of doubling.
                font.setPixelSize(font.pixelSize() > 0 ? font.pixelSize() * 2 : 24);
                dialog.setFont(font);
            }
            dialog.show();
            // Lets the layouts react to the new font and geometry before any size is measured.
            QApplication::processEvents();
            SCOPED_TRACE(scale);
            ExpectNothingCutOrOverlapping(dialog);
            dialog.hide();
        }
    }

    QTranslator* translator = nullptr;
};

TEST_P(DialogLayoutTest, EveryDialogFitsItsTexts) {
    TServiceHost& host = service->Host();
    FakeMember member;
    const std::vector<std::function<std::unique_ptr<QDialog>()>> dialogs{
        [&] { return std::make_unique<TOptionForm>(host.Option, host.Queue); },
        [&] { return std::make_unique<TCheckPasswordForm>(host.SysOption, nullptr); },
        [&] { return std::make_unique<TChangePasswordForm>(host.SysOption, host.Queue, nullptr); },
        [&] { return std::make_unique<TAboutForm>(smDoorlock); },
        [&] {
            // This dialog takes a callable rather than a list, so the doorlock services are
            // fetched from the service each time it asks.
            return std::make_unique<TDoorlockTestForm>(
                [this] { return service->DoorlockServices(); }, host.Queue);
        },
        [&] { return std::make_unique<TMemberTestForm>(member, host.Queue); },
        [&] { return std::make_unique<TServiceSettingsForm>(host.SysOption, host.Queue); },
    };
    for (const auto& open : dialogs) {
        // Each dialog is destroyed at the end of its pass, before the next one is built.
        const std::unique_ptr<QDialog> dialog = open();
        SCOPED_TRACE(dialog->objectName().toStdString());
        Check(*dialog);
    }
}

// The name generator turns false and true into the suite names Chinese and English.
INSTANTIATE_TEST_SUITE_P(Languages, DialogLayoutTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "English" : "Chinese";
                         });

}  // namespace
