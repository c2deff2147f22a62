#pragma once

#include "host/MessageHandler.h"

#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/thread_pool.hpp>

#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

// The TCP side of the service: one IPv4 listener on 0.0.0.0, one request and at most one reply
// per connection. A few I/O threads serve every socket, so idle connections cost no thread;
// handlers run on a separate pool, one at a time under the service lock, so a slow encoder never
// stops the server from accepting and reading.
class TRequestServer {
public:
    TRequestServer(HandlerFactory handlerFactory, std::mutex& serviceLock, size_t ioThreads = 2,
                   size_t handlerThreads = 2);
    // Deactivates (an error is dropped) and waits for every thread.
    ~TRequestServer();
    TRequestServer(const TRequestServer&) = delete;
    TRequestServer& operator=(const TRequestServer&) = delete;

    // Listens on the port (0: any free port) with backlog 15. Throws std::runtime_error "Could not
    // bind socket. Address and port are already in use." when another socket listens there, or
    // with the socket error's text for any other failure.
    void Activate(uint16_t port);

    // Stops listening, closes every live connection and waits for them: at once, then every
    // 250 ms, 5000 ms in all. Throws std::runtime_error "Terminate Thread Timeout" when some are
    // still running then.
    void Deactivate();

    bool Active() const { return active_; }
    // The port listened on, useful after Activate(0).
    uint16_t Port() const { return port_; }
    // Connections accepted and not yet closed.
    size_t LiveConnections() const;

private:
    struct Session;

    void Listen();
    asio::awaitable<void> AcceptConnections(std::shared_ptr<std::promise<void>> done);
    void Serve(std::shared_ptr<Session> session);
    asio::awaitable<void> ServeConnection(std::shared_ptr<Session> session);
    asio::awaitable<void> HandleOnPool(std::shared_ptr<Session> session, std::string request);
    void RunHandler(Session& session, const std::string& request);
    void Forget(const std::shared_ptr<Session>& session);

    HandlerFactory handlerFactory_;
    std::mutex& serviceLock_;
    // Declared before the I/O context: connections still pending when it is destroyed forget
    // themselves here.
    mutable std::mutex liveMutex_;
    std::set<std::shared_ptr<Session>> live_;
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    std::vector<std::thread> ioThreads_;
    asio::thread_pool handlerPool_;
    asio::ip::tcp::acceptor acceptor_;
    std::future<void> listenerDone_;
    bool active_ = false;
    uint16_t port_ = 0;
};
