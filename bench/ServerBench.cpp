// Request server benchmark: requests per second for a trivial reply at several client counts,
// and the cost of 10,000 idle connections (threads, resident memory, latency of one request).
// Run: build/bin/server_bench [seconds-per-step]

#include "host/ProcessLimits.h"
#include "host/RequestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class TrivialHandler final : public TMessageHandler {
public:
    void HandleMessage(TConnection& connection, const std::string&) override {
        SendReplyText(connection, "<DoorResponse><ResultCode>200</ResultCode></DoorResponse>");
    }
};

int Connect(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool OneRequest(uint16_t port) {
    const int fd = Connect(port);
    if (fd < 0) {
        return false;
    }
    static const std::string request = std::string("<DoorRequest type=\"ReadCard\"/>") + '\0';
    bool ok = send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
    char buffer[256];
    ssize_t n;
    bool gotNul = false;
    while (ok && (n = recv(fd, buffer, sizeof buffer, 0)) > 0) {
        gotNul = gotNul || std::string_view(buffer, static_cast<size_t>(n)).find('\0') != std::string_view::npos;
    }
    close(fd);
    return ok && gotNul;
}

long StatusField(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stol(line.substr(std::string(field).size()));
        }
    }
    return -1;
}

void Throughput(uint16_t port, int clients, double seconds) {
    std::atomic<long> done = 0, failed = 0;
    std::atomic<bool> stop = false;
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&] {
            while (!stop) {
                (OneRequest(port) ? done : failed)++;
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& t : threads) {
        t.join();
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("| %d | %.0f | %ld |\n", clients, done / elapsed, failed.load());
}

// The idle clients live in a child process, so each side has its own descriptor limit.
void IdleConnections(uint16_t port, int count) {
    int toChild[2], toParent[2];
    if (pipe(toChild) != 0 || pipe(toParent) != 0) {
        return;
    }
    const pid_t child = fork();
    if (child == 0) {
        RaiseOpenFileLimit();
        std::vector<int> fds;
        for (int i = 0; i < count; ++i) {
            const int fd = Connect(port);
            if (fd < 0) {
                break;
            }
            fds.push_back(fd);
        }
        const int opened = static_cast<int>(fds.size());
        [[maybe_unused]] auto w = write(toParent[1], &opened, sizeof opened);
        char quit;
        [[maybe_unused]] auto r = read(toChild[0], &quit, 1);
        _exit(0);
    }
    const long rssBefore = StatusField("VmRSS:");
    int opened = 0;
    [[maybe_unused]] auto r = read(toParent[0], &opened, sizeof opened);
    std::this_thread::sleep_for(std::chrono::seconds(1));  // let the server accept them all
    const long rssAfter = StatusField("VmRSS:");
    const long threads = StatusField("Threads:");
    std::vector<double> latencies;
    for (int i = 0; i < 20; ++i) {
        const auto start = Clock::now();
        OneRequest(port);
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(latencies.begin(), latencies.end());
    [[maybe_unused]] auto w = write(toChild[1], "q", 1);
    waitpid(child, nullptr, 0);
    std::printf("idle connections: %d, server threads: %ld, resident memory per idle connection: %.2f KB, "
                "request latency with them open: median %.2f ms, worst %.2f ms\n",
                opened, threads, static_cast<double>(rssAfter - rssBefore) / opened, latencies[10],
                latencies.back());
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::stod(argv[1]) : 3.0;
    RaiseOpenFileLimit();
    TEncoderQueue queue;
    TRequestServer server([] { return std::make_unique<TrivialHandler>(); }, queue);
    server.Activate(0);
    std::printf("| clients | requests/s | failed |\n|---|---|---|\n");
    for (int clients : {1, 16, 64, 256}) {
        Throughput(server.Port(), clients, seconds);
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    IdleConnections(server.Port(), 10000);
    return 0;
}
