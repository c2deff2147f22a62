// doorlockd: the door-lock interface service without a window. It starts like the desktop
// program, serves until SIGTERM or SIGINT, then shuts down in order.

#include "host/files/ProgramDirectory.h"
#include "host/net/ProcessLimits.h"
#include "service/CommandLine.h"
#include "service/ServiceApplication.h"
#include "service/ServiceTools.h"

#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

constexpr const char* kProgram = "doorlockd";

int Serve(const std::string& dataDirectory) {
    // Every thread started from here on inherits the blocked signals; only sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    RaiseOpenFileLimit();

    TServiceApplication service(dataDirectory, smDoorlock);
    for (const std::string& finding : service.Host().SettingFindings) {
        std::cerr << finding << std::endl;
    }
    std::string startLine;
    try {
        service.StartServer([&startLine](const std::string& line) { startLine = line; });
    } catch (const std::exception& error) {
        // A service that listens nowhere is of no use: let its supervisor see the failure.
        const std::string message =
            "端口 " + std::to_string(service.Host().SysOption.DoorlockPortNo) + ": " + error.what();
        std::cerr << message << std::endl;
        service.Host().Log.WriteLog(message);
        return 1;
    }
    std::cout << startLine << std::endl;

    int signal = 0;
    sigwait(&stopSignals, &signal);

    try {
        service.StopServer([](const std::string& line) { std::cout << line << std::endl; });
    } catch (const std::exception& error) {
        std::cerr << error.what() << std::endl;
        service.Host().Log.WriteLog(error.what());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    TCommandLine commandLine;
    if (const auto status = AnswerCommandLine(argc, argv, TProgramKind::Headless, kProgram,
                                              commandLine, std::cout, std::cerr)) {
        return *status;
    }
    try {
        const std::string dataDirectory =
            commandLine.dataDirectory.empty() ? ProgramDirectory() : commandLine.dataDirectory;
        switch (commandLine.action) {
            case TCommandLine::Action::Check:
                return CheckDataDirectory(dataDirectory, std::cout);
            case TCommandLine::Action::SetPassword:
                return SetPasswordFromInput(dataDirectory, std::cin, std::cerr);
            default:
                break;
        }
        if (!std::filesystem::is_directory(dataDirectory)) {
            throw std::runtime_error(dataDirectory + ": no such directory");
        }
        return Serve(dataDirectory);
    } catch (const std::exception& error) {
        std::cerr << kProgram << ": " << error.what() << std::endl;
        return 1;
    }
}
