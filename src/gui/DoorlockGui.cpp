#include "gui/DoorlockGui.h"

#include "gui/MainForm.h"
#include "gui/MessageBoxes.h"
#include "gui/OptionForm.h"
#include "service/ServiceApplication.h"

#include <QApplication>

std::unique_ptr<TServiceApplication> CreateDesktopService(const std::string& dataDirectory,
                                                          TServiceMode mode) {
    auto service = std::make_unique<TServiceApplication>(dataDirectory, mode);
    TServiceHost& host = service->Host();
    service->SetLockOptionsDialog([&host] { ShowOptionForm(host.Option, host.Queue); });
    return service;
}

int RunDoorlockService(QApplication& application, const std::string& programDirectory,
                       TServiceMode mode) {
    std::unique_ptr<TServiceApplication> service;
    try {
        service = CreateDesktopService(programDirectory, mode);
    } catch (const std::exception& error) {
        // Another process serves the directory, or it cannot be used: nothing has started.
        ShowErrorBox(QString::fromStdString(error.what()));
        return 1;
    }
    int status = 0;
    {
        TMainForm mainForm(*service);
        mainForm.show();
        status = application.exec();
    }  // the window goes first: it stops the server before the encoder and the store close
    return status;
}
