// Request server benchmark: requests per second for a trivial reply at several client counts,
// against a bare epoll server of the same protocol in the same run, and the cost of 10,000 idle
// connections (threads, resident memory, latency of one request).
// Run: build/bin/server_bench [seconds-per-turn [rounds [io-threads]]]

#include "BaselineServer.h"
#include "LoadClients.h"
#include "host/net/ProcessLimits.h"
#include "host/net/RequestServer.h"
#include "host/queue/EncoderQueue.h"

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

const std::string kRequest = "<DoorRequest type=\"ReadCard\"/>";
const std::string kReply = "<DoorResponse><ResultCode>200</ResultCode></DoorResponse>";

class TrivialHandler final : public TMessageHandler {
public:
    void HandleMessage(TConnection& connection, const std::string&) override {
        SendReplyText(connection, kReply);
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
            if (i % 8 == 7) {
                // Paced, so the listen backlog of 15 never overflows into one-second SYN retries.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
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
        Exchange(port, kRequest);
        latencies.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(latencies.begin(), latencies.end());
    [[maybe_unused]] auto w = write(toChild[1], "q", 1);
    waitpid(child, nullptr, 0);
    std::printf(
        "idle connections: %d, server threads: %ld, resident memory per idle connection: %.2f KB, "
        "request latency with them open: median %.2f ms, worst %.2f ms\n",
        opened, threads, static_cast<double>(rssAfter - rssBefore) / opened, latencies[10],
        latencies.back());
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::stod(argv[1]) : 2.0;
    const int rounds = argc > 2 ? std::stoi(argv[2]) : 3;
    RaiseOpenFileLimit();
    TBaselineServer baseline(kReply);
    TEncoderQueue queue;
    TConnectionPolicy policy;
    policy.maxConnections = 100000;  // the baseline has no limit either
    TRequestServer server([] { return std::make_unique<TrivialHandler>(); }, queue, {}, policy,
                          argc > 3 ? std::stoul(argv[3]) : 2);
    server.Activate(0);
    // First, while loopback still has its ports: the load steps leave tens of thousands of
    // connections in TIME_WAIT for a minute.
    IdleConnections(server.Port(), 10000);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::printf(
        "\n| clients | baseline requests/s | server requests/s | ratio | failed "
        "|\n|---|---|---|---|---|\n");
    for (int clients : {1, 16, 64, 256}) {
        const Comparison c =
            CompareLoad(baseline.Port(), server.Port(), clients, seconds, rounds, kRequest, kReply);
        std::printf("| %d | %.0f | %.0f | %.2f | %ld |\n", clients, c.baseline, c.measured,
                    c.Ratio(), c.failed);
        std::fflush(stdout);
    }
    return 0;
}
