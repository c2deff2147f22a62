// doorlock-gui: the door-lock interface service with its administrator window.

#include "gui/DoorlockGui.h"
#include "gui/Translation.h"
#include "host/files/ProgramDirectory.h"
#include "host/net/ProcessLimits.h"
#include "service/CommandLine.h"

#include <QApplication>
#include <QLocale>

#include <csignal>
#include <iostream>

int main(int argc, char** argv) {
    constexpr const char* kProgram = "doorlock-gui";
    std::signal(SIGPIPE, SIG_IGN);
    RaiseOpenFileLimit();
    // Qt takes its own arguments (-platform and the like) out of argv first.
    QApplication application(argc, argv);
    TCommandLine commandLine;
    if (const auto status = AnswerCommandLine(argc, argv, TProgramKind::Desktop, kProgram,
                                              commandLine, std::cout, std::cerr)) {
        return *status;
    }
    InstallTranslation(application, QLocale::system());
    return RunDoorlockService(application, commandLine.dataDirectory.empty()
                                               ? ProgramDirectory()
                                               : commandLine.dataDirectory);
}
