/*
 * Test helpers for the PMS end of a FIAS link over loopback TCP. FiasPeer owns one connected
 * socket and frames outgoing text with FrameFiasRecord. It runs incoming bytes through a
 * TFiasFramer into a queue of record texts that Next hands out one at a time. FiasPmsListener
 * binds a system-chosen loopback port for a server in client mode to reach, and Accept wraps each
 * connection it takes in a FiasPeer.
 */
#pragma once

#include "fias/FiasFraming.h"
#include "support/TestClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>

// The PMS side of a FIAS link in a test: a plain loopback socket, records framed as on the wire.
class FiasPeer {
public:
    using Duration = std::chrono::milliseconds;

    explicit FiasPeer(int fd, TFiasEncoding encoding = TFiasEncoding::Utf8)
        : fd_(fd), encoding_(encoding), framer_(encoding) {}
    ~FiasPeer() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    // Takes over the socket and leaves the source holding -1, so the source's destructor does not
    // close it; the framer starts empty and buffered records stay behind.
    FiasPeer(FiasPeer&& other) noexcept
        : fd_(other.fd_), encoding_(other.encoding_), framer_(other.encoding_) {
        other.fd_ = -1;
    }
    FiasPeer(const FiasPeer&) = delete;
    FiasPeer& operator=(const FiasPeer&) = delete;

    static FiasPeer Connect(uint16_t port, TFiasEncoding encoding = TFiasEncoding::Utf8) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in address = LoopbackAddress(port);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            throw std::runtime_error("cannot connect to port " + std::to_string(port));
        }
        return FiasPeer(fd, encoding);
    }

    // One record: STX, its text in the link's encoding, ETX.
    void Send(const std::string& text) {
        // The text is parsed first, so malformed test text throws before anything is sent.
        SendBytes(FrameFiasRecord(ParseFiasRecord(text), encoding_));
    }
    void SendBytes(const std::string& bytes) {
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; a short or failed send throws
        // instead.
        if (::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(bytes.size())) {
            throw std::runtime_error("send failed");
        }
    }

    // The next record's text; "(none)" when nothing came within the time, "(closed)" when the
    // server closed the connection.
    std::string Next(Duration wait = std::chrono::seconds(10)) {
        // One deadline covers every poll, so a record that arrives in pieces shares the same time
        // budget.
        const auto until = std::chrono::steady_clock::now() + wait;
        while (ready_.empty()) {
            const auto left =
                std::chrono::duration_cast<Duration>(until - std::chrono::steady_clock::now());
            pollfd readable{fd_, POLLIN, 0};
            if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
                return "(none)";
            }
            char buffer[4096];
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            // recv returns 0 when the server closed the connection, and an error is reported the
            // same way.
            if (n <= 0) {
                return "(closed)";
            }
            // One read may complete several frames or none; records queue in order, and a frame
            // the framer could not parse stands as "(malformed)".
            for (auto& frame : framer_.Feed(std::string_view(buffer, static_cast<size_t>(n)))) {
                ready_.push_back(frame.record ? FormatFiasRecord(*frame.record) : "(malformed)");
            }
        }
        std::string next = std::move(ready_.front());
        ready_.pop_front();
        return next;
    }

private:
    int fd_;
    TFiasEncoding encoding_;
    TFiasFramer framer_;
    std::deque<std::string> ready_;
};

// The PMS interface that a server in client mode connects to.
class FiasPmsListener {
public:
    FiasPmsListener() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        // Port 0 lets the system pick a free port, which getsockname reads back.
        sockaddr_in address = LoopbackAddress(0);
        socklen_t length = sizeof address;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(fd_, 4) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("cannot listen");
        }
        port_ = ntohs(address.sin_port);
    }
    ~FiasPmsListener() { close(fd_); }
    FiasPmsListener(const FiasPmsListener&) = delete;
    FiasPmsListener& operator=(const FiasPmsListener&) = delete;

    uint16_t Port() const { return port_; }

    // The next connection from the server; throws when none comes within the time.
    FiasPeer Accept(std::chrono::milliseconds wait = std::chrono::seconds(10)) {
        pollfd readable{fd_, POLLIN, 0};
        // accept is called only once poll reports a pending connection, so a server that never
        // connects throws here instead of hanging the test.
        if (poll(&readable, 1, static_cast<int>(wait.count())) <= 0) {
            throw std::runtime_error("no connection from the server");
        }
        // The accepted peer uses the default UTF-8 encoding.
        return FiasPeer(accept(fd_, nullptr, nullptr));
    }

private:
    int fd_;
    uint16_t port_ = 0;
};
