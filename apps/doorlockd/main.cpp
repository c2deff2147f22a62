// doorlockd: the door-lock interface service without a window. It starts like the desktop
// program, serves until SIGTERM or SIGINT, then shuts down in order.

#include "host/net/ProcessLimits.h"
#include "host/files/ProgramDirectory.h"
#include "service/ServiceApplication.h"

#include <csignal>
#include <iostream>
#include <string>

int main() {
    // Every thread started from here on inherits the blocked signals; only sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    RaiseOpenFileLimit();

    try {
        TServiceApplication service(ProgramDirectory(), smDoorlock);
        std::string startLine;
        try {
            service.StartServer([&startLine](const std::string& line) { startLine = line; });
        } catch (const std::exception& error) {
            // A service that listens nowhere is of no use: let its supervisor see the failure.
            std::cerr << error.what() << std::endl;
            service.Host().Log.WriteLog(error.what());
            return 1;
        }
        std::cout << startLine << std::endl;

        int signal = 0;
        sigwait(&stopSignals, &signal);

        int status = 0;
        try {
            service.StopServer([](const std::string& line) { std::cout << line << std::endl; });
        } catch (const std::exception& error) {
            std::cerr << error.what() << std::endl;
            service.Host().Log.WriteLog(error.what());
            status = 1;
        }
        return status;
    } catch (const std::exception& error) {
        std::cerr << error.what() << std::endl;
        return 1;
    }
}
