#pragma once

#include "fias/FiasFraming.h"
#include "fias/FiasKeyDesk.h"
#include "host/traffic/TrafficMonitor.h"

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What a link needs from its service: the settings, the key desk, the services for the log and
// the clock, and a way to run a key record on the encoder queue.
struct TFiasLinkContext {
    const TFiasOption& option;
    const TFiasKeyDesk& desk;
    const TDoorlockServices& services;
    // Runs the job on the encoder queue: with true when its turn comes, false when it is dropped.
    std::function<void(std::function<void(bool start)>)> submit;
    // Where each key record's outcome and each malformed record goes; may be null.
    TTrafficMonitor* traffic;
};

// One connection to a PMS and the link protocol on it: the link start-up (LS answered with LD,
// an LR per record type, LA), alive checks, LE, and the key records handed to the key desk. All
// of it runs on the I/O thread; a key record's answer comes back from the queue's thread through
// Deliver.
class TFiasLink final : public std::enable_shared_from_this<TFiasLink> {
public:
    using Clock = std::chrono::steady_clock;

    // opener: send LS when the PMS says nothing within kOpenerDelay (client mode).
    TFiasLink(const TFiasLinkContext& context, asio::ip::tcp::socket socket, bool opener);

    static constexpr std::chrono::seconds kOpenerDelay{3};

    // Serves the link until it is down: the peer closed, went silent for two alive periods,
    // ended it with LE, or Close was called.
    asio::awaitable<void> Run();
    // Sends the answer of a key record received at that time; from any thread.
    void Deliver(TFiasRecord request, TFiasRecord answer, Clock::time_point received);
    // Closes the connection; key records still waiting are given up. On the I/O thread.
    void Close(const std::string& why);

    const std::string& Peer() const { return peer_; }
    // Whether the link start-up is done (an LA came) and the connection is still up; from any
    // thread.
    bool Alive() const { return alive_; }

private:
    // 0 waiting on the queue, 1 started, 2 given up (busy, or the link went down).
    using KeyState = std::atomic<int>;

    asio::awaitable<void> KeepAlive();
    // Takes every record these bytes complete.
    void Receive(std::string_view bytes);
    void Handle(const TFiasRecord& record);
    void HandleKey(const TFiasRecord& record);
    void SendLinkStart();
    void SendLink(const char* type);
    void Send(const TFiasRecord& record);
    // Sends a key record's answer and shows the exchange to the traffic view.
    void Answer(const TFiasRecord& request, const TFiasRecord& answer, Clock::time_point received,
                const std::string& dropReason = {});
    void Publish(TTrafficEvent event) const;
    void WriteNext();
    void Note(const std::string& line) const;

    const TFiasLinkContext context_;
    asio::ip::tcp::socket socket_;
    const bool opener_;
    const std::string peer_;
    TFiasFramer framer_;
    Clock::time_point lastReceived_;
    bool receivedAny_ = false;
    std::atomic<bool> alive_ = false;  // written on the I/O thread only
    std::string lastLinkSent_;
    bool closed_ = false;
    bool closeAfterWrite_ = false;
    std::deque<std::string> outbox_;
    std::string writing_;
    bool writeInProgress_ = false;
    asio::steady_timer aliveTimer_;
    std::vector<std::shared_ptr<KeyState>> keys_;
    std::vector<std::shared_ptr<asio::steady_timer>> busyTimers_;
};
