/*
 * Drives blocking loopback load against a request server and measures its rate. Exchange makes one
 * connection per request, sends the request with its terminating NUL and reads until the peer
 * closes. RunLoad runs client threads that call Exchange in a loop until a shared stop flag is set
 * after the given time, counting replies that contain the expected text as done and all others as
 * failed. CompareLoad calls RunLoad on two ports in alternating order for a number of rounds and
 * keeps each side's median rate; it sums failures from the measured side only.
 */
#include "LoadClients.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

std::string Exchange(uint16_t port, const std::string& request) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    // The size plus one also sends the NUL that c_str() ends with. MSG_NOSIGNAL makes a peer that
    // has already closed return an error instead of raising SIGPIPE in the benchmark process.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        send(fd, request.c_str(), request.size() + 1, MSG_NOSIGNAL) > 0) {
        char buffer[512];
        // Reads until recv returns 0 when the server closes, or an error. A failed connect or send
        // leaves the reply empty, and an empty reply never contains a non-empty expected text, so
        // it counts as failed.
        for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
            reply.append(buffer, static_cast<size_t>(n));
        }
    }
    close(fd);
    return reply;
}

LoadResult RunLoad(uint16_t port, int clients, double seconds, const std::string& request,
                   const std::string& expected) {
    std::atomic<long> done = 0, failed = 0;
    std::atomic<bool> stop = false;
    std::vector<std::thread> threads;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < clients; ++i) {
        // The lambda captures by reference, so every thread shares done, failed and stop. This
        // stays valid because all threads are joined before the function returns.
        threads.emplace_back([&] {
            while (!stop) {
                (Exchange(port, request).find(expected) != std::string::npos ? done : failed)++;
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    // Threads check stop only between exchanges, so each one finishes the exchange it is in.
    // Elapsed is taken after the joins, so it includes that tail.
    stop = true;
    for (auto& thread : threads) {
        thread.join();
    }
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // For example, 20000 matching replies in 2.01 s give about 9950 requests per second.
    return {static_cast<double>(done) / elapsed, failed};
}

Comparison CompareLoad(uint16_t baselinePort, uint16_t measuredPort, int clients, double seconds,
                       int rounds, const std::string& request, const std::string& expected) {
    std::vector<double> baseline, measured;
    Comparison result;
    for (int round = 0; round < rounds; ++round) {
        // Which goes first alternates too, so neither always runs on a machine warmed by the other.
        const bool baselineFirst = round % 2 == 0;
        for (int turn = 0; turn < 2; ++turn) {
            // In round 0 baselineFirst is true, so turn 0 runs the baseline. In round 1, turn 0
            // gives (true) == false, so the measured server goes first.
            const bool isBaseline = (turn == 0) == baselineFirst;
            const LoadResult load = RunLoad(isBaseline ? baselinePort : measuredPort, clients,
                                            seconds, request, expected);
            (isBaseline ? baseline : measured).push_back(load.perSecond);
            if (!isBaseline) {
                result.failed += load.failed;
            }
        }
    }
    // Sorts in place and takes the element at size / 2. With 3 rounds that is index 1, the true
    // median. With an even count it is the upper of the two middle values, for example index 2 of
    // 4.
    const auto median = [](std::vector<double>& values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    result.baseline = median(baseline);
    result.measured = median(measured);
    return result;
}
