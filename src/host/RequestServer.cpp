#include "host/RequestServer.h"

#include "host/RequestFraming.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/post.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include <algorithm>
#include <stdexcept>

using asio::ip::tcp;

namespace {

constexpr int kBacklog = 15;
constexpr auto kDescriptorBackoff = std::chrono::milliseconds(100);
constexpr auto kStopPollInterval = std::chrono::milliseconds(250);
constexpr int kStopPolls = 20;  // 20 x 250 ms = 5000 ms
constexpr size_t kMaxLoggedTypeChars = 64;

std::string PeerOf(const tcp::socket& socket) {
    asio::error_code error;
    const tcp::endpoint peer = socket.remote_endpoint(error);
    return error ? std::string("?") : peer.address().to_string() + ":" + std::to_string(peer.port());
}

// The request's type as the log may show it: it comes from the peer, so no line breaks and no
// more than a short name's length.
std::string LoggableType(std::string type) {
    if (type.size() > kMaxLoggedTypeChars) {
        type.resize(kMaxLoggedTypeChars);
    }
    std::replace_if(type.begin(), type.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; }, '?');
    return type.empty() ? "?" : type;
}

}  // namespace

// One accepted connection. The socket and the fields marked "strand" are only touched on the
// connection's strand; the handler queues its reply here and the strand writes it once the job
// has run.
struct TRequestServer::Session final : TConnection {
    explicit Session(tcp::socket s) : socket(std::move(s)), jobDone(socket.get_executor()) {}
    void Write(std::string_view bytes) override { reply.append(bytes); }

    tcp::socket socket;
    asio::steady_timer jobDone;  // strand: cancelled once the job has run or was dropped
    std::string peer;
    std::string request;  // the decoded text, read by the job
    std::string reply;    // written by the job, sent by the strand
    std::chrono::steady_clock::time_point requestAt;
    bool queued = false;       // strand: from the hand-over to the queue until the reply
    bool jobFinished = false;  // strand
    std::atomic<bool> gaveUp = false;  // set on the strand, read by the job before it starts
};

TRequestServer::TRequestServer(HandlerFactory handlerFactory, TEncoderQueue& queue, LogSink log,
                               size_t ioThreads)
    : handlerFactory_(std::move(handlerFactory)),
      queue_(queue),
      log_(std::move(log)),
      work_(asio::make_work_guard(io_)),
      acceptor_(asio::make_strand(io_)) {
    for (size_t i = 0; i < ioThreads; ++i) {
        ioThreads_.emplace_back([this] { io_.run(); });
    }
}

TRequestServer::~TRequestServer() {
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
}

void TRequestServer::Activate(uint16_t port) {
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

std::string TRequestServer::BindAcceptor(uint16_t port) {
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

void TRequestServer::Listen() {
    auto done = std::make_shared<std::promise<void>>();
    listenerDone_ = done->get_future();
    asio::co_spawn(acceptor_.get_executor(), AcceptConnections(std::move(done)), asio::detached);
}

asio::awaitable<void> TRequestServer::AcceptConnections(std::shared_ptr<std::promise<void>> done) {
    asio::steady_timer backoff(acceptor_.get_executor());
    while (acceptor_.is_open()) {
        asio::error_code error;
        tcp::socket socket = co_await acceptor_.async_accept(
            asio::make_strand(io_), asio::redirect_error(asio::use_awaitable, error));
        if (error == asio::error::no_descriptors || error == asio::error::no_buffer_space ||
            error.value() == ENFILE) {
            // Out of descriptors: the connection waits in the backlog until some free up.
            backoff.expires_after(kDescriptorBackoff);
            co_await backoff.async_wait(asio::redirect_error(asio::use_awaitable, error));
            continue;
        }
        if (error) {
            continue;  // aborted by Deactivate (the loop ends) or a peer gone before accept
        }
        auto session = std::make_shared<Session>(std::move(socket));
        {
            std::lock_guard lock(liveMutex_);
            live_.insert(session);
        }
        const auto executor = session->socket.get_executor();
        asio::co_spawn(executor, ServeConnection(std::move(session)), asio::detached);
    }
    done->set_value();
}

// The life of one connection: read one request, let its job answer it on the queue, close.
asio::awaitable<void> TRequestServer::ServeConnection(std::shared_ptr<Session> session) {
    // However this ends, the connection stops counting as live.
    const struct Forgetter {
        TRequestServer* server;
        std::shared_ptr<Session> session;
        ~Forgetter() { server->Forget(session); }
    } forgetter{this, session};

    tcp::socket& socket = session->socket;
    TRequestReader reader;
    asio::error_code error;
    while (reader.Current() == TRequestReader::Status::NeedMore) {
        // Wait first, so an idle connection holds no receive buffer.
        co_await socket.async_wait(tcp::socket::wait_read,
                                   asio::redirect_error(asio::use_awaitable, error));
        if (error) {
            break;
        }
        std::string chunk(std::clamp<size_t>(socket.available(error), 1, kMaxReceiveBytes), '\0');
        const size_t received = co_await socket.async_read_some(
            asio::buffer(chunk), asio::redirect_error(asio::use_awaitable, error));
        if (error) {
            break;  // closed or reset before the 0x00: nothing is handled
        }
        reader.Append(std::string_view(chunk).substr(0, received));
    }

    if (reader.Current() == TRequestReader::Status::Complete) {
        session->request = DecodeRequestText(reader.Request());
        session->requestAt = std::chrono::steady_clock::now();
        session->peer = PeerOf(socket);
        session->queued = true;
        session->jobDone.expires_at(std::chrono::steady_clock::time_point::max());
        Enqueue(session);
        WatchPeer(session);
        // The strand cannot run the job's Finish before this wait is pending: it runs on the
        // strand too, and nothing since Enqueue has yielded.
        co_await session->jobDone.async_wait(asio::redirect_error(asio::use_awaitable, error));
        socket.cancel(error);  // stops watching the peer
        if (!session->reply.empty()) {
            co_await asio::async_write(socket, asio::buffer(session->reply),
                                       asio::redirect_error(asio::use_awaitable, error));
        }
    }

    // Take what has already arrived, so that closing does not answer unread bytes with a reset
    // that could overtake the reply.
    socket.shutdown(tcp::socket::shutdown_send, error);
    for (size_t left = socket.available(error); !error && left > 0; left = socket.available(error)) {
        std::string discard(std::min<size_t>(left, kMaxReceiveBytes), '\0');
        socket.read_some(asio::buffer(discard), error);
    }
    socket.close(error);
}

void TRequestServer::Enqueue(std::shared_ptr<Session> session) {
    {
        std::lock_guard lock(jobsMutex_);
        ++jobsInFlight_;
    }
    queue_.Submit(
        [this, session = std::move(session)](bool start) mutable {
            // However the job ends, its connection hears of it and the server stops waiting.
            const struct Finisher {
                TRequestServer* server;
                std::shared_ptr<Session>& session;
                ~Finisher() {
                    // The strand takes the session over: nothing of it may be released here once
                    // the server can go away.
                    Finish(std::move(session));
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
            }
        },
        this);
    // A stop that dropped the waiting jobs just before this one was queued must not miss it.
    if (stopping_) {
        queue_.DropPending(this);
    }
}

void TRequestServer::RunHandler(Session& session) {
    try {
        const std::unique_ptr<TMessageHandler> handler = handlerFactory_();
        handler->HandleMessage(session, session.request);
    } catch (...) {
        // The handler's error ends this connection only; a reply sent before it still goes out.
    }
}

void TRequestServer::NoteDropped(const Session& session, const char* reason) {
    if (!log_) {
        return;
    }
    try {
        const std::string type = handlerFactory_()->RequestType(session.request);
        log_(std::string(reason) + ", 未执行请求: " + LoggableType(type) + " (客户端 " + session.peer + ")");
    } catch (...) {
        // A line that cannot be written is lost, as the log's own failures are.
    }
}

// While the request waits in the queue, notes whether its client gives up: a reset, or a close
// later than the half-close grace. Bytes after the request are read and dropped.
void TRequestServer::WatchPeer(std::shared_ptr<Session> session) {
    tcp::socket& socket = session->socket;
    socket.async_wait(tcp::socket::wait_read, [session = std::move(session)](asio::error_code error) {
        if (error == asio::error::operation_aborted || session->jobFinished) {
            return;
        }
        if (!error) {
            // A readiness report may be stale: never let the read block an I/O thread.
            char discard[512];
            session->socket.non_blocking(true, error);
            session->socket.read_some(asio::buffer(discard), error);
            if (!error || error == asio::error::would_block || error == asio::error::try_again) {
                WatchPeer(std::move(session));
                return;
            }
        }
        const bool closedInTime = error == asio::error::eof &&
                                  std::chrono::steady_clock::now() - session->requestAt <= kHalfCloseGrace;
        if (!closedInTime) {
            session->gaveUp = true;
        }
    });
}

void TRequestServer::Finish(std::shared_ptr<Session> session) {
    const auto executor = session->socket.get_executor();
    asio::post(executor, [session = std::move(session)] {
        session->jobFinished = true;
        session->jobDone.cancel();
    });
}

void TRequestServer::WaitForJobs() {
    std::unique_lock lock(jobsMutex_);
    jobsDone_.wait(lock, [this] { return jobsInFlight_ == 0; });
}

void TRequestServer::Forget(const std::shared_ptr<Session>& session) {
    std::lock_guard lock(liveMutex_);
    live_.erase(session);
}

size_t TRequestServer::LiveConnections() const {
    std::lock_guard lock(liveMutex_);
    return live_.size();
}

void TRequestServer::Deactivate() {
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
        for (const auto& session : live_) {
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
