/*
 * Serves the baseline on one epoll loop in its own thread. The constructor binds a non-blocking
 * loopback listener to a kernel-chosen port, registers it and an eventfd with epoll, and starts
 * Run. Run accepts clients and buffers each one's bytes until a NUL arrives, then sends the fixed
 * reply and closes; if the socket takes only part of the reply, it switches to EPOLLOUT. The
 * destructor wakes the eventfd so Run closes every client and returns, then joins the thread
 * before closing the descriptors.
 */
#include "BaselineServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <unordered_map>

namespace {

// replying flips once the NUL is seen; after that, events for this socket only continue sending
// from sent.
struct Connection {
    std::string received;
    size_t sent = 0;
    bool replying = false;
};

}  // namespace

TBaselineServer::TBaselineServer(std::string reply) : reply_(std::move(reply) + '\0') {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 15) != 0) {
        throw std::runtime_error(std::string("baseline server: ") + std::strerror(errno));
    }
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = listener_;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, listener_, &event);
    event.data.fd = wake_;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
    thread_ = std::thread([this] { Run(); });
}

TBaselineServer::~TBaselineServer() {
    const uint64_t one = 1;
    [[maybe_unused]] auto written = write(wake_, &one, sizeof one);
    thread_.join();
    close(wake_);
    close(epoll_);
    close(listener_);
}

void TBaselineServer::Run() {
    std::unordered_map<int, Connection> connections;
    const auto finish = [&](int fd) {
        epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
        close(fd);
        connections.erase(fd);
    };
    epoll_event events[256];
    for (;;) {
        const int ready = epoll_wait(epoll_, events, 256, -1);
        for (int i = 0; i < ready; ++i) {
            const int fd = events[i].data.fd;
            if (fd == wake_) {
                for (const auto& [open, connection] : connections) {
                    close(open);
                }
                return;
            }
            if (fd == listener_) {
                // The listener is non-blocking, so accept4 fails once the backlog is empty. One
                // readiness event therefore takes every pending client.
                for (int client; (client = accept4(listener_, nullptr, nullptr,
                                                   SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
                    epoll_event event{};
                    event.events = EPOLLIN;
                    event.data.fd = client;
                    epoll_ctl(epoll_, EPOLL_CTL_ADD, client, &event);
                    // Default-constructs the client's state: nothing received, nothing sent.
                    connections[client];
                }
                continue;
            }
            Connection& connection = connections[fd];
            if (!connection.replying) {
                char buffer[4096];
                const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    finish(fd);
                    continue;
                }
                connection.received.append(buffer, static_cast<size_t>(n));
                // A NUL anywhere in the buffer starts the reply; any bytes after it are ignored.
                if (connection.received.find('\0') == std::string::npos) {
                    continue;
                }
                connection.replying = true;
            }
            const ssize_t n = send(fd, reply_.data() + connection.sent,
                                   reply_.size() - connection.sent, MSG_NOSIGNAL);
            if (n > 0) {
                connection.sent += static_cast<size_t>(n);
            }
            // The reply is finished, or send failed: the write side is shut and the socket closed.
            // A partial send waits for EPOLLOUT instead.
            if (n < 0 || connection.sent == reply_.size()) {
                shutdown(fd, SHUT_WR);
                finish(fd);
            } else {
                epoll_event event{};
                event.events = EPOLLOUT;
                event.data.fd = fd;
                epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &event);
            }
        }
    }
}
