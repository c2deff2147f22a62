#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

// The tests' TCP sockets, plain POSIX: a blocking loopback client, a port held by a listener,
// a free port.

// 127.0.0.1 at the port (0: any).
sockaddr_in LoopbackAddress(uint16_t port);

// A blocking loopback TCP client.
class TestClient {
public:
    // source: the loopback address to connect from (127.0.0.2, say); empty: the system's choice.
    explicit TestClient(uint16_t port, std::chrono::milliseconds timeout = std::chrono::seconds(10),
                        const std::string& source = {});
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    void Send(std::string_view bytes);
    // Shuts down the sending direction.
    void HalfClose();
    // Gives up the way a client killed or timed out often does: the connection is reset.
    void Reset();
    // Gives up politely: the connection is closed.
    void Close();
    // Everything until the server closes the connection; throws on timeout.
    std::string ReadToEnd();

private:
    int fd_ = -1;
};

class TEncoderQueue;

// A client that gives up while its request waits: sends the bytes while another job holds the
// queue, resets the connection, then lets the queue go on.
void SendAndGiveUpWhileQueued(TEncoderQueue& queue, uint16_t port, std::string_view bytes);

// Sends the bytes on a fresh connection and returns all the server sent back.
std::string Exchange(uint16_t port, std::string_view bytes);

// A port held by a listening socket on every address, so that a server cannot bind it; throws
// when it is taken already.
class TakenPort {
public:
    // port 0: any free port.
    explicit TakenPort(uint16_t port = 0);
    ~TakenPort();
    TakenPort(const TakenPort&) = delete;
    TakenPort& operator=(const TakenPort&) = delete;

    uint16_t Port() const { return port_; }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

// A TCP port that was free a moment ago.
uint16_t FreePort();
