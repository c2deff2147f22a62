// doorlock-gui: the door-lock interface service with its administrator window.

#include "gui/DoorlockGui.h"
#include "host/files/ProgramDirectory.h"
#include "host/net/ProcessLimits.h"
#include "service/CommandLine.h"

#include <QApplication>

#include <csignal>
#include <iostream>

int main(int argc, char** argv) {
    constexpr const char* kProgram = "doorlock-gui";
    std::signal(SIGPIPE, SIG_IGN);
    RaiseOpenFileLimit();
    // Qt takes its own arguments (-platform and the like) out of argv first.
    QApplication application(argc, argv);
    TCommandLine commandLine;
    try {
        commandLine = ParseCommandLine(argc, argv, TProgramKind::Desktop);
    } catch (const TUsageError& error) {
        std::cerr << kProgram << ": " << error.what() << "\n\n"
                  << UsageText(kProgram, TProgramKind::Desktop);
        return 64;
    }
    switch (commandLine.action) {
        case TCommandLine::Action::Help:
            std::cout << UsageText(kProgram, TProgramKind::Desktop);
            return 0;
        case TCommandLine::Action::Version:
            std::cout << VersionText(kProgram) << std::endl;
            return 0;
        default:
            break;
    }
    return RunDoorlockService(application, commandLine.dataDirectory.empty()
                                               ? ProgramDirectory()
                                               : commandLine.dataDirectory);
}
