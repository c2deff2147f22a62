// Door-lock service benchmark: requests per second through the whole stack (TCP, handler,
// simulated encoder, record store, log) for ReadCard and for IssueCard with the journal off and
// on, at 1, 16 and 64 clients. Run: build/bin/doorlock_bench [seconds-per-step]

#include "host/ProcessLimits.h"
#include "host/ProgramDirectory.h"
#include "lock/LockDll.h"
#include "service/ServiceApplication.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Exchange(uint16_t port, const std::string& request) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        send(fd, request.c_str(), request.size() + 1, MSG_NOSIGNAL) > 0) {
        char buffer[512];
        for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
            reply.append(buffer, static_cast<size_t>(n));
        }
    }
    close(fd);
    return reply;
}

std::string IssueRequest(int room) {
    return "<DoorRequest type=\"IssueCard\"><RequestID/><A>R</A><A>00</A><A>01</A><A>" + std::to_string(room) +
           "</A><A>Guest</A><A>2026-12-16</A><A>14:00:00</A><A>2026-12-18</A><A>12:00:00</A><A>0</A>"
           "</DoorRequest>";
}

double Measure(uint16_t port, int clients, double seconds, bool issue) {
    std::atomic<long> done = 0, failed = 0;
    std::atomic<bool> stop = false;
    std::vector<std::thread> threads;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            const std::string request = issue ? IssueRequest(100 + i) : "<DoorRequest type=\"ReadCard\"/>";
            while (!stop) {
                const bool ok = Exchange(port, request).find("<ResultCode>200</ResultCode>") != std::string::npos;
                (ok ? done : failed)++;
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& thread : threads) {
        thread.join();
    }
    if (failed > 0) {
        std::fprintf(stderr, "%ld requests failed\n", failed.load());
    }
    return done / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::stod(argv[1]) : 3.0;
    RaiseOpenFileLimit();
    const auto folder = std::filesystem::temp_directory_path() / "doorlock-bench";
    std::printf("| request | journal | 1 client | 16 clients | 64 clients |\n|---|---|---|---|---|\n");
    struct Step {
        const char* name;
        bool issue;
        bool journal;
    };
    for (const Step step : {Step{"ReadCard", false, false}, Step{"IssueCard", true, false}, Step{"IssueCard", true, true}}) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(ProgramDirectory() + "Client.db", folder / "Client.db");
        std::ofstream(folder / "Option.ini") << "[SysOption]\r\nDoorlockPortNo=0\r\n[DoorlockOption]\r\n"
                                             << "UseNativeDoorlockDb=" << step.journal << "\r\n"
                                             << "SaveDoorlockRecord=" << step.journal << "\r\n";
        setenv("ENCODERSIM_DIR", folder.c_str(), 1);
        EndSession();
        TServiceApplication service(folder.string() + "/", smDoorlock);
        service.StartServer([](const std::string&) {});
        const uint16_t port = service.Host().ListeningPort();
        Exchange(port, IssueRequest(1));  // a card on the encoder for ReadCard
        std::printf("| %s | %s |", step.name, step.journal ? "on" : "off");
        for (int clients : {1, 16, 64}) {
            std::printf(" %.0f |", Measure(port, clients, seconds, step.issue));
            std::fflush(stdout);
        }
        std::printf("\n");
        service.StopServer([](const std::string&) {});
    }
    std::filesystem::remove_all(folder);
    return 0;
}
