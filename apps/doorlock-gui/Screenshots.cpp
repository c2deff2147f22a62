// doorlock-gui-screenshots DIR: renders every window of the desktop program to PNG files in DIR.
// Run it with QT_QPA_PLATFORM=offscreen on a machine without a display.

#include "admin/AdminPassword.h"
#include "gui/AboutForm.h"
#include "gui/ChangePasswordForm.h"
#include "gui/CheckPasswordForm.h"
#include "gui/DoorlockTestForm.h"
#include "gui/MainForm.h"
#include "gui/MemberTestForm.h"
#include "gui/OptionForm.h"
#include "service/ServiceApplication.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <iostream>

namespace {

void Save(QWidget& widget, const QDir& dir, const char* name) {
    widget.show();
    QApplication::processEvents();
    const QString path = dir.filePath(QString::fromUtf8(name) + ".png");
    if (!widget.grab().save(path)) {
        std::cerr << "cannot write " << path.toStdString() << '\n';
        std::exit(1);
    }
    std::cout << path.toStdString() << '\n';
    widget.hide();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::cerr << "Usage: doorlock-gui-screenshots DIR\n";
        return 64;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());

    // A scratch program directory: listen on any free port, simulated encoder state inside.
    QTemporaryDir scratch;
    const std::string dir = scratch.path().toStdString() + "/";
    std::ofstream(dir + "Option.ini") << "[SysOption]\r\nDoorlockPortNo=0\r\n";
    setenv("ENCODERSIM_DIR", dir.c_str(), 1);
    TServiceApplication service(dir, smDoorlock);

    {
        TMainForm mainForm(service);
        Save(mainForm, out, "main-window");
        TCheckPasswordForm check(service.Host().SysOption, &mainForm);
        Save(check, out, "check-password");
        TChangePasswordForm change(service.Host().SysOption, service.Host().Queue, &mainForm);
        Save(change, out, "change-password");
        TOptionForm options(service.Host().Option, service.Host().Queue);
        Save(options, out, "lock-options");
        TAboutForm about(smDoorlock);
        Save(about, out, "about");
        TDoorlockTestForm test([&service] { return service.DoorlockServices(); },
                               service.Host().Queue);
        Save(test, out, "encoder-test");
        // The member-card device's dialog needs a device; this one does nothing.
        struct IdleMember final : TBaseMember {
            void ShowOptions() override {}
            void Open() override {}
            void Close() override {}
            void Beep() override {}
            bool WriteCard(const std::string&, const std::string&, const std::string&,
                           const std::string&, int32_t) override {
                return false;
            }
            bool ReadCard(bool, std::string&, std::string&, std::string&, std::string&,
                          std::string&, int32_t) override {
                return false;
            }
        } member;
        TMemberTestForm memberTest(member, service.Host().Queue);
        Save(memberTest, out, "member-test");
        QMessageBox notice(QMessageBox::Information, QString::fromUtf8(kMessageCaption),
                           QString::fromUtf8(kPasswordChangedText), QMessageBox::Ok);
        Save(notice, out, "message");
    }
    return 0;
}
