#include "host/net/RequestServer.h"

#include "host/net/RequestFraming.h"
#include "host/queue/EncoderQueue.h"
#include "host/text/TextTrim.h"

#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/post.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using asio::ip::tcp;

namespace {

constexpr int kBacklog = 15;
constexpr auto kDescriptorBackoff = std::chrono::milliseconds(100);
constexpr auto kStopPollInterval = std::chrono::milliseconds(250);
constexpr int kStopPolls = 20;  // 20 x 250 ms = 5000 ms
constexpr auto kMakeRoomRetry = std::chrono::milliseconds(10);
constexpr auto kRefusalLogInterval = std::chrono::minutes(1);
constexpr size_t kMaxRefusalsRemembered = 1024;
constexpr size_t kMaxLoggedTypeChars = 64;
constexpr int kMaxDrainReads = 4;

// The request's type as the log may show it: it comes from the peer, so no line breaks and no
// more than a short name's length.
std::string LoggableType(const std::string& type) {
    return type.empty() ? "?" : LoggableText(type, kMaxLoggedTypeChars);
}

// Received bytes land here first: a read never waits, so one buffer per I/O thread serves every
// connection, and an idle connection holds none.
char* ScratchBuffer() {
    thread_local std::array<char, kMaxReceiveBytes> buffer;
    return buffer.data();
}

}  // namespace

// The server's workings: the I/O context and its threads, the acceptor, and every connection.
class TRequestServer::Impl {
public:
    Impl(HandlerFactory handlerFactory, TEncoderQueue& queue, LogSink log, TConnectionPolicy policy,
         size_t ioThreads);
    ~Impl();

    void Activate(uint16_t port);
    void Deactivate();
    void SetTrafficSink(TrafficSink sink) { traffic_ = std::move(sink); }
    bool Active() const { return active_; }
    uint16_t Port() const { return port_; }
    size_t LiveConnections() const;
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
    void Publish(TTrafficEvent event) const;
    void PublishClosed(const std::string& client, const std::string& why) const;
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
    TrafficSink traffic_;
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

// One accepted connection. The socket and the fields marked "strand" are only touched on the
// connection's strand; the handler queues its reply here and the strand writes it once the job
// has run.
struct TRequestServer::Impl::Session final : TConnection {
    Session(tcp::socket s, const tcp::endpoint& peer, uint64_t sequence)
        : socket(std::move(s)), peer(peer), sequence(sequence) {}
    void Write(std::string_view bytes) override { reply.append(bytes); }
    std::string Peer() const {
        return peer.address().to_string() + ":" + std::to_string(peer.port());
    }

    tcp::socket socket;
    const tcp::endpoint peer;
    const uint64_t sequence;
    std::string request;  // the decoded text, read by the job
    std::string reply;    // written by the job
    size_t sent = 0;      // how much of it the job's thread sent; the strand sends the rest
    std::chrono::steady_clock::time_point requestAt;
    std::atomic<bool> queued =
        false;  // set on the strand: handed to the queue; the reply closes it
    std::atomic<bool> closing = false;  // chosen to make room; the strand closes it
    bool timedOut = false;              // strand
    bool jobFinished = false;           // strand
    std::atomic<bool> gaveUp = false;   // set on the strand, read by the job before it starts
};

TRequestServer::Impl::Impl(HandlerFactory handlerFactory, TEncoderQueue& queue, LogSink log,
                           TConnectionPolicy policy, size_t ioThreads)
    : handlerFactory_(std::move(handlerFactory)),
      queue_(queue),
      log_(std::move(log)),
      policy_(std::move(policy)),
      maxConnections_(std::max<size_t>(
          1, std::min(policy_.maxConnections, ConnectionsTheDescriptorLimitAllows()))),
      work_(asio::make_work_guard(io_)),
      acceptor_(asio::make_strand(io_)) {
    for (size_t i = 0; i < ioThreads; ++i) {
        ioThreads_.emplace_back([this] { io_.run(); });
    }
}

TRequestServer::Impl::~Impl() {
    try {
        Deactivate();
    } catch (const std::exception&) {
        // The running job is waited for below.
    }
    WaitForJobs();
    // Jobs are done; let their connections write and close before the I/O threads stop.
    for (int poll = 0; LiveConnections() > 0 && poll < kStopPolls; ++poll) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    work_.reset();
    io_.stop();
    for (auto& thread : ioThreads_) {
        thread.join();
    }
    // Connections still open go now, while their I/O context exists; those that pending handlers
    // hold go with the context's handlers.
    std::lock_guard lock(liveMutex_);
    live_.clear();
}

void TRequestServer::Impl::Activate(uint16_t port) {
    if (active_) {
        return;
    }
    // The acceptor belongs to its strand; the outcome comes back as text, and the error is made
    // here, so no exception object is shared between threads.
    std::promise<std::string> bound;
    auto failure = bound.get_future();
    asio::post(acceptor_.get_executor(), [this, port, &bound] {
        std::string error = BindAcceptor(port);
        if (!error.empty()) {
            asio::error_code ignored;
            acceptor_.close(ignored);
        }
        bound.set_value(std::move(error));
    });
    if (const std::string error = failure.get(); !error.empty()) {
        throw std::runtime_error(error);
    }
    stopping_ = false;
    active_ = true;
    Listen();
}

std::string TRequestServer::Impl::BindAcceptor(uint16_t port) {
    const tcp::endpoint endpoint(asio::ip::address_v4::any(), port);
    asio::error_code error;
    acceptor_.open(endpoint.protocol(), error);
    if (!error) {
        // Lets a restart bind at once while old connections sit in TIME_WAIT; Linux still refuses
        // a port another socket listens on.
        acceptor_.set_option(tcp::acceptor::reuse_address(true), error);
    }
    if (!error) {
        acceptor_.bind(endpoint, error);
        if (error == asio::error::address_in_use) {
            return "Could not bind socket. Address and port are already in use.";
        }
    }
    if (!error) {
        acceptor_.listen(kBacklog, error);
    }
    if (!error) {
        port_ = acceptor_.local_endpoint(error).port();
    }
    return error ? error.message() : std::string();
}

void TRequestServer::Impl::Listen() {
    auto done = std::make_shared<std::promise<void>>();
    listenerDone_ = done->get_future();
    asio::co_spawn(acceptor_.get_executor(), AcceptConnections(std::move(done)), asio::detached);
}

asio::awaitable<void> TRequestServer::Impl::AcceptConnections(
    std::shared_ptr<std::promise<void>> done) {
    asio::steady_timer backoff(acceptor_.get_executor());
    while (acceptor_.is_open()) {
        asio::error_code error;
        tcp::endpoint peer;
        tcp::socket socket = co_await acceptor_.async_accept(
            asio::make_strand(io_), peer, asio::redirect_error(asio::use_awaitable, error));
        if (error == asio::error::no_descriptors || error == asio::error::no_buffer_space ||
            error.value() == ENFILE) {
            // Out of descriptors: an idle connection makes room, or the new one waits in the
            // backlog until some free up.
            const bool madeRoom = CloseOldestIdle("文件描述符已用尽");
            backoff.expires_after(madeRoom ? kMakeRoomRetry : kDescriptorBackoff);
            co_await backoff.async_wait(asio::redirect_error(asio::use_awaitable, error));
            continue;
        }
        if (error) {
            continue;  // aborted by Deactivate (the loop ends) or a peer gone before accept
        }
        if (!Admit(peer)) {
            socket.close(error);
            continue;
        }
        if (LiveConnections() >= maxConnections_) {
            CloseOldestIdle("连接数已达上限 " + std::to_string(maxConnections_));
        }
        auto session = std::make_shared<Session>(std::move(socket), peer, nextSequence_++);
        {
            std::lock_guard lock(liveMutex_);
            live_.emplace(session->sequence, session);
        }
        const auto executor = session->socket.get_executor();
        asio::co_spawn(executor, ServeConnection(std::move(session)), asio::detached);
    }
    done->set_value();
}

// The life of one connection: read one request and hand it to the queue; the job's Finish writes
// the reply and closes. A connection that never completes a request is closed here.
asio::awaitable<void> TRequestServer::Impl::ServeConnection(std::shared_ptr<Session> session) {
    // Until the request is handed over, this coroutine owns the connection's end: however it
    // stops, even destroyed with the I/O context, the connection stops counting as live.
    struct Forgetter {
        Impl* server;
        std::shared_ptr<Session> session;
        bool handedOver = false;
        ~Forgetter() {
            if (!handedOver) {
                server->Forget(session);
            }
        }
    } forgetter{this, session};

    tcp::socket& socket = session->socket;
    // A client that connects and never finishes its request must not hold the connection forever.
    asio::steady_timer deadline(socket.get_executor());
    if (policy_.idleTimeout.count() > 0) {
        deadline.expires_after(policy_.idleTimeout);
        deadline.async_wait([session](asio::error_code error) {
            if (!error && !session->queued) {
                session->timedOut = true;
                session->socket.close(error);
            }
        });
    }
    TRequestReader reader;
    size_t receivedBytes = 0;
    asio::error_code error;
    socket.non_blocking(true, error);
    while (!error && reader.Current() == TRequestReader::Status::NeedMore) {
        co_await socket.async_wait(tcp::socket::wait_read,
                                   asio::redirect_error(asio::use_awaitable, error));
        if (error) {
            break;
        }
        const size_t received =
            socket.read_some(asio::buffer(ScratchBuffer(), kMaxReceiveBytes), error);
        if (error == asio::error::would_block || error == asio::error::try_again) {
            error.clear();  // a stale readiness report: wait again
            continue;
        }
        if (!error) {
            receivedBytes += received;
            reader.Append(std::string_view(ScratchBuffer(), received));
        }
        // otherwise closed or reset before the 0x00: nothing is handled
    }

    if (reader.Current() == TRequestReader::Status::Complete) {
        session->request = DecodeRequestText(reader.Request());
        session->requestAt = std::chrono::steady_clock::now();
        session->queued = true;
        forgetter.handedOver = true;
        Enqueue(session);
        WatchPeer(session);
        co_return;
    }
    // Whoever sent something that is no request learns from the log why nothing came back; a
    // connection closed without a byte (a port check) leaves no line.
    const bool peerEnded = error == asio::error::eof || error == asio::error::connection_reset;
    if (reader.Current() == TRequestReader::Status::TooLong) {
        const std::string why = "请求超过 " + std::to_string(kMaxRequestBytes) + " 字节, 已关闭";
        Note(why + " (客户端 " + session->Peer() + ")");
        PublishClosed(session->Peer(), why);
    } else if (session->timedOut) {
        const std::string why =
            "连接在 " + std::to_string(policy_.idleTimeout.count()) + " 秒内未送来完整请求, 已关闭";
        Note(why + " (客户端 " + session->Peer() + ")");
        PublishClosed(session->Peer(), why);
    } else if (peerEnded && receivedBytes > 0 && !session->closing) {
        const std::string why = "客户端在请求结尾的 NUL 之前关闭了连接 (已收到 " +
                                std::to_string(receivedBytes) + " 字节), 未处理";
        Note(why + " (客户端 " + session->Peer() + ")");
        PublishClosed(session->Peer(), why);
    }
    Close(*session);
}

// On the acceptor's strand. A refused address is logged at most once a minute, so a scan or a
// misplaced client cannot flood the log.
bool TRequestServer::Impl::Admit(const tcp::endpoint& peer) {
    const asio::ip::address address = peer.address();
    if (policy_.allowedClients.Allows(address)) {
        return true;
    }
    const auto now = std::chrono::steady_clock::now();
    if (refusalsLogged_.size() >= kMaxRefusalsRemembered) {
        std::erase_if(refusalsLogged_, [now](const auto& entry) {
            return now - entry.second >= kRefusalLogInterval;
        });
    }
    const auto logged = refusalsLogged_.find(address);
    if (logged == refusalsLogged_.end() || now - logged->second >= kRefusalLogInterval) {
        refusalsLogged_[address] = now;
        Note("拒绝不在 AllowedClients 中的客户端 " + address.to_string());
    }
    PublishClosed(address.to_string() + ":" + std::to_string(peer.port()),
                  "拒绝不在 AllowedClients 中的客户端");
    return false;
}

// Closes the connection that has waited longest for its request; false when every open
// connection has a request in hand.
bool TRequestServer::Impl::CloseOldestIdle(const std::string& why) {
    std::shared_ptr<Session> oldest;
    {
        std::lock_guard lock(liveMutex_);
        for (const auto& [sequence, session] : live_) {
            if (!session->queued && !session->closing.exchange(true)) {
                oldest = session;
                break;
            }
        }
    }
    if (!oldest) {
        return false;
    }
    Note(why + ", 关闭最早的空闲连接 (客户端 " + oldest->Peer() + ")");
    asio::post(oldest->socket.get_executor(), [oldest] {
        if (!oldest->queued) {
            asio::error_code ignored;
            oldest->socket.close(ignored);
        }
    });
    return true;
}

void TRequestServer::Impl::Note(const std::string& line) {
    if (!log_) {
        return;
    }
    try {
        log_(line);
    } catch (...) {
        // A line that cannot be written is lost, as the log's own failures are.
    }
}

// Sends what the job left and ends the connection; on the connection's strand.
void TRequestServer::Impl::Reply(std::shared_ptr<Session> session) {
    session->jobFinished = true;
    asio::error_code ignored;
    session->socket.cancel(ignored);  // stops watching the peer
    if (session->sent == session->reply.size()) {
        Close(*session);
        Forget(session);
        return;
    }
    tcp::socket& socket = session->socket;
    const auto reply = asio::buffer(session->reply) + session->sent;
    asio::async_write(socket, reply,
                      [this, session = std::move(session)](asio::error_code, size_t) {
                          Close(*session);
                          Forget(session);
                      });
}

// The reply leaves from the queue's thread the moment the job is done, and the peer sees the end
// of the stream at once, without waiting for an I/O thread to wake. This is safe because the
// strand never writes while the job runs and closes the socket only after it has heard of the
// job's end; what the socket buffer cannot take now, the strand sends.
void TRequestServer::Impl::SendReply(Session& session) {
    const int fd = session.socket.native_handle();
    const std::string& reply = session.reply;
    while (session.sent < reply.size()) {
        const ssize_t n = ::send(fd, reply.data() + session.sent, reply.size() - session.sent,
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        session.sent += static_cast<size_t>(n);
    }
    if (!reply.empty()) {
        ::shutdown(fd, SHUT_WR);
    }
}

void TRequestServer::Impl::Close(Session& session) {
    // Take what has already arrived, so that closing does not answer unread bytes with a reset
    // that could overtake the reply.
    tcp::socket& socket = session.socket;
    asio::error_code error;
    socket.shutdown(tcp::socket::shutdown_send, error);
    // Bounded, so a peer that keeps sending cannot hold an I/O thread here.
    for (int reads = 0; !error && reads < kMaxDrainReads; ++reads) {
        socket.read_some(asio::buffer(ScratchBuffer(), kMaxReceiveBytes), error);
    }
    socket.close(error);
}

void TRequestServer::Impl::Enqueue(std::shared_ptr<Session> session) {
    {
        std::lock_guard lock(jobsMutex_);
        ++jobsInFlight_;
    }
    queue_.Submit(
        [this, session = std::move(session)](bool start) mutable {
            // However the job ends, its connection hears of it and the server stops waiting.
            const struct Finisher {
                Impl* server;
                std::shared_ptr<Session>& session;
                ~Finisher() {
                    // The strand takes the session over: nothing of it may be released here once
                    // the server can go away.
                    server->Finish(std::move(session));
                    std::lock_guard lock(server->jobsMutex_);
                    --server->jobsInFlight_;
                    server->jobsDone_.notify_all();
                }
            } finisher{this, session};
            if (!start || stopping_) {
                NoteDropped(*session, "服务停止");
            } else if (session->gaveUp) {
                NoteDropped(*session, "客户端已放弃");
            } else {
                RunHandler(*session);
                SendReply(*session);
            }
        },
        this);
    // A stop that dropped the waiting jobs just before this one was queued must not miss it.
    if (stopping_) {
        queue_.DropPending(this);
    }
}

void TRequestServer::Impl::RunHandler(Session& session) {
    std::unique_ptr<TMessageHandler> handler;
    try {
        handler = handlerFactory_();
        handler->HandleMessage(session, session.request);
    } catch (...) {
        // The handler's error ends this connection only; a reply sent before it still goes out.
    }
    if (!traffic_ || !handler) {
        return;
    }
    try {
        const std::string reply = session.reply.substr(0, session.reply.find('\0'));
        const TExchangeFacts facts = handler->Facts(session.request, reply);
        TTrafficEvent event;
        event.client = session.Peer();
        event.requestType = facts.type;
        event.room = facts.room;
        event.result = facts.result;
        event.cardNo = facts.cardNo;
        event.taken = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - session.requestAt);
        event.dropReason = reply.empty() && facts.noReplyReason.empty() ? std::string("无应答")
                                                                        : facts.noReplyReason;
        event.request = session.request;
        event.reply = facts.shownReply.value_or(reply);
        Publish(std::move(event));
    } catch (...) {
        // The traffic view misses one event; the request itself is done.
    }
}

void TRequestServer::Impl::Publish(TTrafficEvent event) const {
    if (!traffic_) {
        return;
    }
    event.protocol = "XML";
    try {
        traffic_(std::move(event));
    } catch (...) {
        // A watcher's failure never reaches a request.
    }
}

void TRequestServer::Impl::PublishClosed(const std::string& client, const std::string& why) const {
    TTrafficEvent event;
    event.client = client;
    event.dropReason = why;
    Publish(std::move(event));
}

void TRequestServer::Impl::NoteDropped(const Session& session, const char* reason) {
    if (!log_ && !traffic_) {
        return;
    }
    try {
        const std::string type = handlerFactory_()->RequestType(session.request);
        TTrafficEvent event;
        event.client = session.Peer();
        event.requestType = type;
        event.dropReason = std::string(reason) + ", 未执行";
        event.request = session.request;
        Publish(std::move(event));
        if (log_) {
            log_(std::string(reason) + ", 未执行请求: " + LoggableType(type) + " (客户端 " +
                 session.Peer() + ")");
        }
    } catch (...) {
        // A line that cannot be written is lost, as the log's own failures are.
    }
}

// While the request waits in the queue, notes whether its client gives up: a reset, or a close
// later than the half-close grace. Bytes after the request are read and dropped.
void TRequestServer::Impl::WatchPeer(std::shared_ptr<Session> session) {
    tcp::socket& socket = session->socket;
    socket.async_wait(tcp::socket::wait_read, [session =
                                                   std::move(session)](asio::error_code error) {
        if (error == asio::error::operation_aborted || session->jobFinished) {
            return;
        }
        if (!error) {
            // The socket does not block: a stale readiness report only means waiting again.
            session->socket.read_some(asio::buffer(ScratchBuffer(), kMaxReceiveBytes), error);
            if (!error || error == asio::error::would_block || error == asio::error::try_again) {
                WatchPeer(std::move(session));
                return;
            }
        }
        const bool closedInTime =
            error == asio::error::eof &&
            std::chrono::steady_clock::now() - session->requestAt <= kHalfCloseGrace;
        if (!closedInTime) {
            session->gaveUp = true;
        }
    });
}

void TRequestServer::Impl::Finish(std::shared_ptr<Session> session) {
    const auto executor = session->socket.get_executor();
    asio::post(executor,
               [this, session = std::move(session)]() mutable { Reply(std::move(session)); });
}

void TRequestServer::Impl::WaitForJobs() {
    std::unique_lock lock(jobsMutex_);
    jobsDone_.wait(lock, [this] { return jobsInFlight_ == 0; });
}

void TRequestServer::Impl::Forget(const std::shared_ptr<Session>& session) {
    std::lock_guard lock(liveMutex_);
    live_.erase(session->sequence);
}

size_t TRequestServer::Impl::LiveConnections() const {
    std::lock_guard lock(liveMutex_);
    return live_.size();
}

void TRequestServer::Impl::Deactivate() {
    if (!active_) {
        return;
    }
    active_ = false;
    stopping_ = true;
    asio::post(acceptor_.get_executor(), [this] {
        asio::error_code ignored;
        acceptor_.close(ignored);
    });
    listenerDone_.wait();

    // Requests still waiting are not carried out for connections about to close.
    queue_.DropPending(this);
    {
        std::lock_guard lock(liveMutex_);
        for (const auto& entry : live_) {
            const std::shared_ptr<Session>& session = entry.second;
            asio::post(session->socket.get_executor(), [session] {
                if (!session->queued) {
                    asio::error_code ignored;
                    session->socket.close(ignored);
                }
            });
        }
    }
    for (int poll = 0; LiveConnections() > 0; ++poll) {
        if (poll == kStopPolls) {
            throw std::runtime_error("Terminate Thread Timeout");
        }
        std::this_thread::sleep_for(kStopPollInterval);
    }
}

TRequestServer::TRequestServer(HandlerFactory handlerFactory, TEncoderQueue& queue, LogSink log,
                               TConnectionPolicy policy, size_t ioThreads)
    : impl_(std::make_unique<Impl>(std::move(handlerFactory), queue, std::move(log),
                                   std::move(policy), ioThreads)) {}

TRequestServer::~TRequestServer() = default;

void TRequestServer::Activate(uint16_t port) {
    impl_->Activate(port);
}
void TRequestServer::SetTrafficSink(TrafficSink sink) {
    impl_->SetTrafficSink(std::move(sink));
}
void TRequestServer::Deactivate() {
    impl_->Deactivate();
}
bool TRequestServer::Active() const {
    return impl_->Active();
}
uint16_t TRequestServer::Port() const {
    return impl_->Port();
}
size_t TRequestServer::LiveConnections() const {
    return impl_->LiveConnections();
}
size_t TRequestServer::MaxConnections() const {
    return impl_->MaxConnections();
}
