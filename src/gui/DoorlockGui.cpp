#include "gui/DoorlockGui.h"

#include "gui/MainForm.h"
#include "gui/OptionForm.h"
#include "service/ServiceApplication.h"

#include <QApplication>

#include <memory>

int RunDoorlockService(QApplication& application, const std::string& programDirectory, TServiceMode mode) {
    TServiceApplication* running = nullptr;
    const auto showLockOptions = [&running] {
        ShowOptionForm(running->Host().Option, running->Host().ServiceLock);
    };
    TServiceApplication service(programDirectory, mode, SystemClock(), showLockOptions);
    running = &service;
    int status = 0;
    {
        TMainForm mainForm(service);
        mainForm.show();
        status = application.exec();
    }  // the window goes first: it stops the server before the encoder and the store close
    return status;
}
