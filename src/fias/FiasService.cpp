/*
 * Runs the FIAS side on one I/O thread with its own io_context. In server mode it accepts PMS
 * connections; in client mode it connects out and retries. Each connection becomes a TFiasLink
 * served by a coroutine. Key records reach the shared encoder queue through Submit, which counts
 * them so Stop can wait until none is running before the I/O thread and the desk go away. State
 * reads the link set under a mutex for callers on other threads, and Stop runs once, whether
 * called directly or from the destructor.
 */
#include "fias/FiasService.h"

#include "fias/FiasLink.h"
#include "host/log/LogFile.h"
#include "host/queue/EncoderQueue.h"

#include <asio/co_spawn.hpp>
#include <asio/connect.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/ip/v6_only.hpp>
#include <asio/post.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

using asio::ip::tcp;

class TFiasService::Impl {
public:
    // context_ refers to option_, desk_ and services_, which are declared before it and so are
    // built first. Its submit lambda captures this.
    Impl(const TFiasOption& option, TEncoderQueue& queue, const TDoorlockServices& services,
         TTrafficMonitor* traffic)
        : option_(option),
          queue_(queue),
          services_(services),
          desk_(option),
          context_{option_, desk_, services_,
                   [this](std::function<void(bool)> job) { Submit(std::move(job)); }, traffic},
          work_(asio::make_work_guard(io_)),
          acceptor_(io_) {}

    // Stopping first ends the queue jobs and the I/O thread before the members they use are
    // destroyed.
    ~Impl() { Stop(); }

    void Start();
    void Stop();
    TFiasLinkState State() const;

private:
    void Submit(std::function<void(bool start)> job);
    asio::awaitable<void> Accept();
    asio::awaitable<void> Connect();
    asio::awaitable<void> Serve(std::shared_ptr<TFiasLink> link);
    void Note(const std::string& line) const { services_.log.WriteLog("FIAS " + line); }

    const TFiasOption& option_;
    TEncoderQueue& queue_;
    const TDoorlockServices services_;
    const TFiasKeyDesk desk_;
    const TFiasLinkContext context_;

    // Key records on the queue: the service outlives them, as they use its desk and links.
    std::mutex jobsMutex_;
    std::condition_variable jobsDone_;
    size_t jobsInFlight_ = 0;
    std::atomic<bool> stopping_ = false;

    asio::io_context io_;
    // The work guard keeps io_.run from returning while no operation is pending.
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    tcp::acceptor acceptor_;
    // Changed on the I/O thread only, under stateMutex_ so that State can read it from any
    // thread. Released before the I/O context: a link's socket and timers need it; the
    // coroutines that still hold a link let go of it as the context ends them.
    std::set<std::shared_ptr<TFiasLink>> links_;
    mutable std::mutex stateMutex_;
    bool running_ = false;        // under stateMutex_: from a successful Start to Stop
    uint16_t listeningPort_ = 0;  // server mode, once listening
    std::thread thread_;
    std::once_flag stopped_;
};

void TFiasService::Impl::Start() {
    if (option_.Mode == TFiasOption::TMode::Server) {
        asio::error_code error;
        // A v6 socket with v6_only switched off accepts both IPv6 and IPv4 clients on one port.
        const tcp::endpoint endpoint(tcp::v6(), static_cast<uint16_t>(option_.Port));
        acceptor_.open(endpoint.protocol(), error);
        if (!error) {
            acceptor_.set_option(asio::ip::v6_only(false), error);
            acceptor_.set_option(tcp::acceptor::reuse_address(true), error);
            acceptor_.bind(endpoint, error);
        }
        if (!error) {
            acceptor_.listen(asio::socket_base::max_listen_connections, error);
        }
        // Any failure from open to listen throws before running_ is set, so State still reports
        // the default state and no thread starts.
        if (error) {
            throw std::runtime_error("FIAS 端口 " + std::to_string(option_.Port) + ": " +
                                     error.message());
        }
        // The port actually bound is kept; with Port 0 it is the one the system chose.
        listeningPort_ = acceptor_.local_endpoint(error).port();
        Note("监听端口 " + std::to_string(option_.Port) + ", 等待 PMS 连接");
        asio::co_spawn(io_, Accept(), asio::detached);
    } else if (option_.Mode == TFiasOption::TMode::Client) {
        // Without a host the service stays stopped: running_ is not set and no thread starts, so
        // Stop only has queue work to drop.
        if (option_.Host.empty()) {
            Note("[Fias] Mode=1 但没有设置 Host, 链路不启动");
            return;
        }
        asio::co_spawn(io_, Connect(), asio::detached);
    } else {
        return;
    }
    {
        std::lock_guard lock(stateMutex_);
        running_ = true;
    }
    // The thread starts last, so the coroutines spawned above begin only once it runs io_.
    thread_ = std::thread([this] { io_.run(); });
}

// Example: with two links, one starting and one alive, the result is Alive with the alive link's
// peer, in either set order. With no links the stage stays Listening or Connecting. In client mode
// where is always host:port.
TFiasLinkState TFiasService::Impl::State() const {
    using TStage = TFiasLinkState::TStage;
    std::lock_guard lock(stateMutex_);
    TFiasLinkState state;
    if (!running_) {
        return state;
    }
    const bool client = option_.Mode == TFiasOption::TMode::Client;
    const std::string pmsInterface = option_.Host + ":" + std::to_string(option_.Port);
    state.links = links_.size();
    state.stage = client ? TStage::Connecting : TStage::Listening;
    state.where = client ? pmsInterface : std::to_string(listeningPort_);
    // An alive link is named before one still starting up.
    for (const auto& link : links_) {
        const bool alive = link->Alive();
        if (state.stage == TStage::Alive || (state.stage == TStage::Connected && !alive)) {
            continue;
        }
        state.stage = alive ? TStage::Alive : TStage::Connected;
        state.where = client ? pmsInterface : link->Peer();
    }
    return state;
}

void TFiasService::Impl::Stop() {
    std::call_once(stopped_, [this] {
        // stopping_ is set first so that Submit, Connect and queued jobs see it. Pending jobs are
        // dropped and the running one is waited for before the I/O thread goes down, because jobs
        // call into links that need io_.
        stopping_ = true;
        {
            std::lock_guard lock(stateMutex_);
            running_ = false;
        }
        // Waiting records are dropped here (called with false); the running one is waited for.
        queue_.DropPending(this);
        {
            std::unique_lock lock(jobsMutex_);
            // jobsInFlight_ counts each submitted job until its wrapper finishes, whether it ran
            // or was dropped.
            jobsDone_.wait(lock, [this] { return jobsInFlight_ == 0; });
        }
        // No thread means Start threw or did nothing, so io_ has no links or acceptor to close.
        if (!thread_.joinable()) {
            return;
        }
        // Every link says why it ends; then the timers still waiting are cut short.
        std::promise<void> closed;
        // Links are closed on the I/O thread, which owns their state. Capturing closed by
        // reference works because Stop waits on its future before going on.
        asio::post(io_, [this, &closed] {
            asio::error_code error;
            acceptor_.close(error);
            for (const auto& link : links_) {
                link->Close("服务停止");
            }
            closed.set_value();
        });
        closed.get_future().wait();
        // With the links closed, dropping the work guard and stopping io_ ends the coroutines
        // still waiting, which releases the links they hold.
        work_.reset();
        io_.stop();
        thread_.join();
    });
}

void TFiasService::Impl::Submit(std::function<void(bool start)> job) {
    {
        std::lock_guard lock(jobsMutex_);
        // The count rises before the job reaches the queue, so a Stop that begins in between still
        // waits for it.
        ++jobsInFlight_;
    }
    queue_.Submit(
        [this, job = std::move(job)](bool start) {
            // A job whose turn comes after Stop began runs with false, so the link gives the
            // record up.
            job(start && !stopping_);
            std::lock_guard lock(jobsMutex_);
            --jobsInFlight_;
            jobsDone_.notify_all();
        },
        this);
    // A job queued while Stop is dropping pending work is dropped at once, with false, instead of
    // waiting its turn.
    if (stopping_) {
        queue_.DropPending(this);
    }
}

// Each accepted socket becomes a server-side link that sends no opener LS and is served in its own
// coroutine. Other accept errors are skipped, and accepting goes on.
asio::awaitable<void> TFiasService::Impl::Accept() {
    for (;;) {
        asio::error_code error;
        tcp::socket socket =
            co_await acceptor_.async_accept(asio::redirect_error(asio::use_awaitable, error));
        // Stop closes the acceptor, which ends this loop.
        if (error == asio::error::operation_aborted || !acceptor_.is_open()) {
            co_return;
        }
        if (error) {
            continue;
        }
        auto link = std::make_shared<TFiasLink>(context_, std::move(socket), false);
        Note(link->Peer() + " 已连接");
        asio::co_spawn(io_, Serve(std::move(link)), asio::detached);
    }
}

// Resolves and connects, serves the link until it is down, then waits RetrySeconds and tries
// again, until stopping_. Because Serve is awaited, client mode has at most one link at a time.
asio::awaitable<void> TFiasService::Impl::Connect() {
    const std::string where = option_.Host + ":" + std::to_string(option_.Port);
    tcp::resolver resolver(io_);
    asio::steady_timer pause(io_);
    std::string lastFailure;
    while (!stopping_) {
        asio::error_code error;
        const auto endpoints =
            co_await resolver.async_resolve(option_.Host, std::to_string(option_.Port),
                                            asio::redirect_error(asio::use_awaitable, error));
        tcp::socket socket(io_);
        if (!error) {
            co_await asio::async_connect(socket, endpoints,
                                         asio::redirect_error(asio::use_awaitable, error));
        }
        // Checked after the awaits because Stop may have begun while they ran.
        if (stopping_) {
            co_return;
        }
        if (error) {
            // Said once, not at every attempt, while the PMS interface stays away.
            if (error.message() != lastFailure) {
                Note("无法连接 PMS " + where + ": " + error.message() + ", 每 " +
                     std::to_string(option_.RetrySeconds) + " 秒重试");
                lastFailure = error.message();
            }
        } else {
            lastFailure.clear();
            auto link = std::make_shared<TFiasLink>(context_, std::move(socket), true);
            Note("已连接到 PMS " + where);
            co_await Serve(std::move(link));
        }
        // The pause also follows a link that was served, so a dropped link is reconnected after
        // RetrySeconds.
        pause.expires_after(std::chrono::seconds(option_.RetrySeconds));
        co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, error));
    }
}

// The link sits in links_ for as long as Run lasts, so State and Stop can see it. Erasing it lets
// the link go once nothing else holds it.
asio::awaitable<void> TFiasService::Impl::Serve(std::shared_ptr<TFiasLink> link) {
    {
        std::lock_guard lock(stateMutex_);
        links_.insert(link);
    }
    co_await link->Run();
    {
        std::lock_guard lock(stateMutex_);
        links_.erase(link);
    }
}

TFiasService::TFiasService(const TFiasOption& option, TEncoderQueue& queue,
                           const TDoorlockServices& services, TTrafficMonitor* traffic)
    : impl_(std::make_unique<Impl>(option, queue, services, traffic)) {}

TFiasService::~TFiasService() = default;

void TFiasService::Start() {
    impl_->Start();
}

void TFiasService::Stop() {
    impl_->Stop();
}

TFiasLinkState TFiasService::State() const {
    return impl_->State();
}
