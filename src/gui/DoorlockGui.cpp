#include "gui/DoorlockGui.h"

#include "gui/MainForm.h"
#include "gui/OptionForm.h"
#include "service/ServiceApplication.h"

#include <QApplication>

std::unique_ptr<TServiceApplication> CreateDesktopService(const std::string& programDirectory, TServiceMode mode) {
    // The dialog needs the service that is being built; it can only open once that exists.
    auto built = std::make_shared<TServiceApplication*>(nullptr);
    auto service = std::make_unique<TServiceApplication>(programDirectory, mode, SystemClock(), [built] {
        if (TServiceApplication* service = *built) {
            ShowOptionForm(service->Host().Option, service->Host().Queue);
        }
    });
    *built = service.get();
    return service;
}

int RunDoorlockService(QApplication& application, const std::string& programDirectory, TServiceMode mode) {
    const auto service = CreateDesktopService(programDirectory, mode);
    int status = 0;
    {
        TMainForm mainForm(*service);
        mainForm.show();
        status = application.exec();
    }  // the window goes first: it stops the server before the encoder and the store close
    return status;
}
