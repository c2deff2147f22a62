#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

// A blocking loopback TCP client for tests, plain POSIX sockets.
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

// Sends the bytes on a fresh connection and returns all the server sent back.
std::string Exchange(uint16_t port, std::string_view bytes);
