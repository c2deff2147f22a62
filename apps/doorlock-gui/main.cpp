// doorlock-gui: the door-lock interface service with its administrator window.

#include "gui/DoorlockGui.h"
#include "host/net/ProcessLimits.h"
#include "host/files/ProgramDirectory.h"

#include <QApplication>

#include <csignal>

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    RaiseOpenFileLimit();
    QApplication application(argc, argv);
    return RunDoorlockService(application, ProgramDirectory());
}
