#pragma once

#include <cstdint>
#include <string>
#include <thread>

// The least a server of this protocol can do: one thread, one epoll loop, non-blocking sockets,
// the protocol's listen backlog of 15; reads each connection up to its NUL, answers a fixed reply
// and closes. Benchmarks measure the
// real server against it in the same run, so their figures are ratios, not machine speeds.
class TBaselineServer {
public:
    // Listens on a free loopback port and starts serving.
    explicit TBaselineServer(std::string reply);
    ~TBaselineServer();
    TBaselineServer(const TBaselineServer&) = delete;
    TBaselineServer& operator=(const TBaselineServer&) = delete;

    uint16_t Port() const { return port_; }

private:
    void Run();

    std::string reply_;  // with its NUL
    int listener_ = -1;
    int epoll_ = -1;
    int wake_ = -1;  // an eventfd that ends the loop
    uint16_t port_ = 0;
    std::thread thread_;
};
