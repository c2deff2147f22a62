#include "FiasExchange.h"

#include "FiasPmsRecords.h"
#include "fias/FiasFraming.h"

#include <asio/co_spawn.hpp>
#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/ip/v6_only.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include <array>
#include <chrono>
#include <deque>
#include <stdexcept>

namespace {

using asio::ip::tcp;

// How long the PMS side waits for the server's LE after sending its own: the PMS interface
// waits as long before it drops the connection.
constexpr std::chrono::seconds kEndWait{2};

// Why no answer came; what() is the line for the user.
class NoAnswer : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

// The PMS side of one link. It all runs on one thread; the deadline closes the socket, so
// whatever waits on it ends with an error that Fail turns into "timed out".
class PmsLink {
public:
    PmsLink(asio::io_context& io, const FiasLinkSettings& settings, std::ostream* trace)
        : settings_(settings),
          trace_(trace),
          socket_(io),
          acceptor_(io),
          framer_(settings.encoding),
          deadline_(io) {}

    // The answer to the request; throws NoAnswer when none came.
    asio::awaitable<TFiasRecord> Exchange(const TFiasRecord& request);
    // Ends whatever still waits, the deadline included.
    void Stop();

private:
    asio::awaitable<void> Accept();
    asio::awaitable<void> Connect();
    asio::awaitable<void> Send(const TFiasRecord& record);
    asio::awaitable<TFiasRecord> Receive();
    asio::awaitable<TFiasRecord> NextRecord();
    asio::awaitable<void> End();
    void Arm(std::chrono::seconds within);
    [[noreturn]] void Fail(const std::string& what, const asio::error_code& error) const;

    const FiasLinkSettings& settings_;
    std::ostream* trace_;
    tcp::socket socket_;
    tcp::acceptor acceptor_;
    TFiasFramer framer_;
    std::deque<TFiasRecord> received_;
    asio::steady_timer deadline_;
    bool expired_ = false;
    std::string waitingFor_;  // for the reason when the time runs out or the link drops
};

asio::awaitable<TFiasRecord> PmsLink::Exchange(const TFiasRecord& request) {
    Arm(std::chrono::seconds(settings_.timeoutSeconds));
    // Not one co_await on "listen ? Accept() : Connect()": GCC 12 frees that temporary twice.
    if (settings_.listen) {
        co_await Accept();
    } else {
        co_await Connect();
    }

    // The PMS starts the link; the server says what it handles (LD, LR...) and ends with LA.
    waitingFor_ = "the server's LA";
    co_await Send(FiasLinkRecord("LS", SystemClock().Now()));
    while ((co_await NextRecord()).Type() != "LA") {
    }
    co_await Send(FiasLinkRecord("LA", SystemClock().Now()));

    waitingFor_ = "the answer";
    co_await Send(request);
    TFiasRecord answer;
    do {
        answer = co_await NextRecord();
    } while (answer.Type() != FiasAnswerType(request));
    co_await End();
    co_return answer;
}

void PmsLink::Stop() {
    asio::error_code ignored;
    deadline_.cancel();
    acceptor_.close(ignored);
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
}

asio::awaitable<void> PmsLink::Accept() {
    const std::string port = std::to_string(settings_.port);
    waitingFor_ = "the server to connect to port " + port;
    asio::error_code error;
    tcp::endpoint endpoint(tcp::v6(), settings_.port);
    if (!settings_.host.empty()) {
        tcp::resolver resolver(acceptor_.get_executor());
        const auto found = resolver.resolve(settings_.host, port, tcp::resolver::passive, error);
        if (error) {
            Fail("cannot resolve " + settings_.host, error);
        }
        endpoint = found.begin()->endpoint();
    }
    acceptor_.open(endpoint.protocol(), error);
    if (error && settings_.host.empty()) {
        // No IPv6 on this machine: every IPv4 address will do.
        endpoint = tcp::endpoint(tcp::v4(), settings_.port);
        acceptor_.open(endpoint.protocol(), error);
    }
    if (!error && endpoint.address().is_v6()) {
        acceptor_.set_option(asio::ip::v6_only(false), error);
    }
    if (!error) {
        // A test run just before may leave the port in TIME_WAIT.
        acceptor_.set_option(tcp::acceptor::reuse_address(true), error);
    }
    if (!error) {
        acceptor_.bind(endpoint, error);
    }
    if (!error) {
        acceptor_.listen(1, error);
    }
    if (error) {
        Fail("cannot listen on port " + port, error);
    }
    socket_ = co_await acceptor_.async_accept(asio::redirect_error(asio::use_awaitable, error));
    if (error) {
        Fail("no connection from the server", error);
    }
    // One link at a time, as the PMS interface: a server that connects again is refused.
    acceptor_.close(error);
}

asio::awaitable<void> PmsLink::Connect() {
    const std::string host = settings_.host.empty() ? "127.0.0.1" : settings_.host;
    const std::string where = host + ":" + std::to_string(settings_.port);
    waitingFor_ = "the connection to " + where;
    tcp::resolver resolver(socket_.get_executor());
    asio::error_code error;
    const auto endpoints = co_await resolver.async_resolve(
        host, std::to_string(settings_.port), asio::redirect_error(asio::use_awaitable, error));
    if (error) {
        Fail("cannot resolve " + host, error);
    }
    co_await asio::async_connect(socket_, endpoints,
                                 asio::redirect_error(asio::use_awaitable, error));
    if (error) {
        Fail("cannot connect to " + where, error);
    }
}

asio::awaitable<void> PmsLink::Send(const TFiasRecord& record) {
    if (trace_) {
        *trace_ << "> " << FiasRecordText(record) << std::endl;
    }
    const std::string bytes = FrameFiasRecord(record, settings_.encoding);
    asio::error_code error;
    co_await asio::async_write(socket_, asio::buffer(bytes),
                               asio::redirect_error(asio::use_awaitable, error));
    if (error) {
        Fail("sending " + record.Type() + " failed", error);
    }
}

asio::awaitable<TFiasRecord> PmsLink::Receive() {
    std::array<char, 4096> buffer;
    while (received_.empty()) {
        asio::error_code error;
        const size_t n = co_await socket_.async_read_some(
            asio::buffer(buffer), asio::redirect_error(asio::use_awaitable, error));
        if (error) {
            Fail("the link broke", error);
        }
        for (TFiasFramer::TFrame& frame : framer_.Feed(std::string_view(buffer.data(), n))) {
            if (!frame.record) {
                if (trace_) {
                    *trace_ << "< " << frame.text << "  (malformed: " << frame.error << ")"
                            << std::endl;
                }
                continue;
            }
            if (trace_) {
                *trace_ << "< " << FiasRecordText(*frame.record) << std::endl;
            }
            received_.push_back(std::move(*frame.record));
        }
    }
    TFiasRecord record = std::move(received_.front());
    received_.pop_front();
    co_return record;
}

// The next record but the server's link records that need an answer: an LS (its alive check, or
// its opening in Mode 1 when the PMS is slow) is answered with LA, an LE with LE, and then there
// is no answer to wait for.
asio::awaitable<TFiasRecord> PmsLink::NextRecord() {
    for (;;) {
        TFiasRecord record = co_await Receive();
        if (record.Type() == "LS") {
            co_await Send(FiasLinkRecord("LA", SystemClock().Now()));
        } else if (record.Type() == "LE") {
            co_await Send(FiasLinkRecord("LE", SystemClock().Now()));
            throw NoAnswer("the server ended the link (LE) while we waited for " + waitingFor_);
        } else {
            co_return record;
        }
    }
}

asio::awaitable<void> PmsLink::End() {
    Arm(kEndWait);
    try {
        co_await Send(FiasLinkRecord("LE", SystemClock().Now()));
        while ((co_await Receive()).Type() != "LE") {
        }
    } catch (const NoAnswer&) {
        // The answer is in; a server that closes without its LE, or late, changes nothing.
    }
}

void PmsLink::Arm(std::chrono::seconds within) {
    deadline_.expires_after(within);
    deadline_.async_wait([this](const asio::error_code& error) {
        if (!error) {
            expired_ = true;
            Stop();
        }
    });
}

void PmsLink::Fail(const std::string& what, const asio::error_code& error) const {
    if (expired_) {
        const int seconds = settings_.timeoutSeconds;
        throw NoAnswer("timed out after " + std::to_string(seconds) +
                       (seconds == 1 ? " second" : " seconds") + " waiting for " + waitingFor_);
    }
    if (error == asio::error::eof || error == asio::error::connection_reset) {
        throw NoAnswer("the server closed the connection while we waited for " + waitingFor_);
    }
    throw NoAnswer(what + ": " + error.message());
}

}  // namespace

std::optional<TFiasRecord> ExchangeFiasRecord(const FiasLinkSettings& settings,
                                              const TFiasRecord& request, std::ostream* trace,
                                              std::string& problem) {
    asio::io_context io;
    PmsLink link(io, settings, trace);
    std::optional<TFiasRecord> answer;
    asio::co_spawn(io, link.Exchange(request), [&](std::exception_ptr failure, TFiasRecord record) {
        link.Stop();
        if (!failure) {
            answer = std::move(record);
            return;
        }
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            problem = error.what();
        }
    });
    io.run();
    return answer;
}
