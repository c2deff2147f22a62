#pragma once

#include "host/ConnectionPolicy.h"
#include "host/EncoderQueue.h"
#include "host/MessageHandler.h"

#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <map>
#include <string>
#include <thread>
#include <vector>

// The TCP side of the service: one IPv4 listener on 0.0.0.0, one request and at most one reply
// per connection. A few I/O threads serve every socket, so idle connections cost no thread; each
// complete request becomes a job on the encoder queue, so a slow encoder never stops the server
// from accepting and reading, and requests reach the encoder in the order they arrived.
class TRequestServer {
public:
    using LogSink = std::function<void(const std::string& line)>;

    // A close that comes this soon after the request is a half-close whose client still waits
    // for the reply; a later one, or a reset, means the client has given up.
    static constexpr std::chrono::milliseconds kHalfCloseGrace{1000};

    // log receives one line for every request dropped unrun (client gone, server stopping) and
    // for every connection the policy closes. The policy's connection limit is lowered to what
    // the open-file limit leaves room for.
    TRequestServer(HandlerFactory handlerFactory, TEncoderQueue& queue, LogSink log = {},
                   TConnectionPolicy policy = {}, size_t ioThreads = 2);
    // Deactivates (an error is dropped), waits for this server's running job, then for every
    // thread.
    ~TRequestServer();
    TRequestServer(const TRequestServer&) = delete;
    TRequestServer& operator=(const TRequestServer&) = delete;

    // Listens on the port (0: any free port) with backlog 15. Throws std::runtime_error "Could not
    // bind socket. Address and port are already in use." when another socket listens there, or
    // with the socket error's text for any other failure.
    void Activate(uint16_t port);

    // Stops listening, drops the requests still queued (closing their connections), closes every
    // connection still reading, lets a running request finish and send its reply, and waits for
    // the connections: at once, then every 250 ms, 5000 ms in all. Throws std::runtime_error
    // "Terminate Thread Timeout" when some are still open then; the running job goes on.
    void Deactivate();

    bool Active() const { return active_; }
    // The port listened on, useful after Activate(0).
    uint16_t Port() const { return port_; }
    // Connections accepted and not yet closed.
    size_t LiveConnections() const;
    // The connection limit in force.
    size_t MaxConnections() const { return maxConnections_; }

private:
    struct Session;

    // Opens, binds and listens; the error's text, empty on success. On the acceptor's strand.
    std::string BindAcceptor(uint16_t port);
    void Listen();
    asio::awaitable<void> AcceptConnections(std::shared_ptr<std::promise<void>> done);
    asio::awaitable<void> ServeConnection(std::shared_ptr<Session> session);
    bool Admit(const asio::ip::tcp::endpoint& peer);
    bool CloseOldestIdle(const std::string& why);
    void Note(const std::string& line);
    void Enqueue(std::shared_ptr<Session> session);
    void RunHandler(Session& session);
    void NoteDropped(const Session& session, const char* reason);
    static void WatchPeer(std::shared_ptr<Session> session);
    void Finish(std::shared_ptr<Session> session);
    void Reply(std::shared_ptr<Session> session);
    static void SendReply(Session& session);
    static void Close(Session& session);
    void Forget(const std::shared_ptr<Session>& session);
    void WaitForJobs();

    HandlerFactory handlerFactory_;
    TEncoderQueue& queue_;
    LogSink log_;
    const TConnectionPolicy policy_;
    const size_t maxConnections_;
    // The acceptor's strand: when each refused address was last logged, and the next session's
    // number (sessions are kept in the order they were accepted).
    std::map<asio::ip::address, std::chrono::steady_clock::time_point> refusalsLogged_;
    uint64_t nextSequence_ = 0;
    std::atomic<bool> stopping_ = false;
    // Jobs of this server submitted and not yet run or dropped; they use the handler factory and
    // the log, so the server outlives them.
    std::mutex jobsMutex_;
    std::condition_variable jobsDone_;
    size_t jobsInFlight_ = 0;
    // Declared before the I/O context: connections still pending when it is destroyed forget
    // themselves here.
    mutable std::mutex liveMutex_;
    std::map<uint64_t, std::shared_ptr<Session>> live_;
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    std::vector<std::thread> ioThreads_;
    asio::ip::tcp::acceptor acceptor_;
    std::future<void> listenerDone_;
    bool active_ = false;
    uint16_t port_ = 0;
};
