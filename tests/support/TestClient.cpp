/*
 * Blocking POSIX TCP helpers for tests. TestClient connects to loopback with send and receive
 * timeouts, sends every byte, and reads until the peer closes; Exchange does all three for one
 * request. TakenPort and FreePort bind sockets to hold or find a port. SendAndGiveUpWhileQueued
 * blocks the encoder queue with a job, so that a client resets its connection while its request
 * waits.
 */
#include "support/TestClient.h"

#include "host/queue/EncoderQueue.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <stdexcept>
#include <thread>

namespace {

// A TCP socket bound to the address and port (0: any); its port goes to boundPort.
int BoundSocket(in_addr_t address, uint16_t port, uint16_t& boundPort) {
    // SOCK_CLOEXEC keeps the socket out of any program the tests start.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(address);
    // getsockname after bind reads back the port the system chose when port was 0.
    socklen_t length = sizeof local;
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        // errno is saved first, since close may overwrite it.
        const int error = errno;
        close(fd);
        throw std::runtime_error("cannot bind port " + std::to_string(port) + ": " +
                                 std::strerror(error));
    }
    boundPort = ntohs(local.sin_port);
    return fd;
}

}  // namespace

sockaddr_in LoopbackAddress(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

TestClient::TestClient(uint16_t port, std::chrono::milliseconds timeout,
                       const std::string& source) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    }
    timeval tv{};
    // The timeout is split into seconds and microseconds: 10000 ms gives 10 s and 0 µs, and 1500
    // ms gives 1 s and 500000 µs.
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    // With these timeouts, a stalled recv or send fails with an error instead of blocking forever,
    // and ReadToEnd and Send turn that error into an exception.
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    if (!source.empty()) {
        sockaddr_in local{};
        // The port stays 0, so bind takes any free port on the chosen source address.
        local.sin_family = AF_INET;
        if (inet_pton(AF_INET, source.c_str(), &local.sin_addr) != 1 ||
            bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            close(fd_);
            throw std::runtime_error("cannot connect from " + source);
        }
    }
    const sockaddr_in address = LoopbackAddress(port);
    if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        close(fd_);
        throw std::runtime_error(std::string("connect: ") + std::strerror(error));
    }
}

TestClient::~TestClient() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

void TestClient::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a closed peer an error return rather than SIGPIPE. send may accept
        // only part of the bytes, hence the loop.
        const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) {
            throw std::runtime_error(std::string("send: ") + std::strerror(errno));
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void TestClient::HalfClose() {
    shutdown(fd_, SHUT_WR);
}

void TestClient::Reset() {
    // Linger on with a zero timeout makes close send a reset and discard unsent data.
    const linger abort{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    Close();
}

void TestClient::Close() {
    if (fd_ >= 0) {
        close(fd_);
        // Setting fd_ to -1 makes a second Close and the destructor do nothing.
        fd_ = -1;
    }
}

std::string TestClient::ReadToEnd() {
    std::string received;
    char buffer[65536];
    for (;;) {
        const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        if (n > 0) {
            received.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno == ECONNRESET) {
            return received;
        } else if (errno != EINTR) {
            throw std::runtime_error(std::string("recv: ") + std::strerror(errno));
        }
    }
}

std::string Exchange(uint16_t port, std::string_view bytes) {
    TestClient client(port);
    client.Send(bytes);
    return client.ReadToEnd();
}

TakenPort::TakenPort(uint16_t port) {
    fd_ = BoundSocket(INADDR_ANY, port, port_);
    if (listen(fd_, 1) != 0) {
        const int error = errno;
        close(fd_);
        throw std::runtime_error(std::string("listen: ") + std::strerror(error));
    }
}

TakenPort::~TakenPort() {
    close(fd_);
}

uint16_t FreePort() {
    uint16_t port = 0;
    // The socket is closed at once, so another process may take the port before the caller binds
    // it.
    close(BoundSocket(INADDR_LOOPBACK, 0, port));
    return port;
}

void SendAndGiveUpWhileQueued(TEncoderQueue& queue, uint16_t port, std::string_view bytes) {
    using namespace std::chrono_literals;
    std::promise<void> release;
    // The job blocks the queue until release is set at the end.
    queue.Submit([released = release.get_future().share()] { released.wait(); });
    {
        TestClient client(port);
        client.Send(bytes);
        std::this_thread::sleep_for(100ms);  // the request reaches the queue
        client.Reset();
        std::this_thread::sleep_for(100ms);  // the server sees the client go while the job waits
    }
    // If anything above throws, the promise is destroyed unset, which still makes the job's future
    // ready, so the queue goes on.
    release.set_value();
}
