/*
 * Runs one PMS connection on the I/O thread. Run reads bytes into the framer, Receive hands each
 * complete record to Handle, and Handle answers the link records itself and passes key records to
 * HandleKey. HandleKey checks a key record with the desk, then lets two paths race on one shared
 * atomic state: a busy timer that answers with the desk's Busy record, and the encoder queue job
 * that carries the record out. Whichever first moves the state from 0 decides the record, and the
 * other does nothing. Outgoing records wait in an outbox that WriteNext drains with one
 * async_write at a time.
 */
#include "fias/FiasLink.h"

#include "host/log/LogFile.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/post.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include <array>

namespace {

// The records and fields this link reads or writes, as its LR records announce them.
constexpr std::array<std::pair<const char*, const char*>, 4> kLinkRecords{{
    {"KR", "WSKCRNKTK#G#GAGDDTGNDATI"},
    {"KD", "WSKCRNG#DATI"},
    {"KZ", "WSKCASCT$2RNG#GNGDDTDATI"},
    {"KA", "WSKCASCTG#$2DATI"},
}};

// Returns "?" when the socket has no remote endpoint, so the constructor can still name the peer
// for the log.
std::string PeerOf(const asio::ip::tcp::socket& socket) {
    asio::error_code error;
    const auto peer = socket.remote_endpoint(error);
    if (error) {
        return "?";
    }
    // The listener takes both families; an IPv4 PMS is shown as IPv4.
    asio::ip::address address = peer.address();
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    }
    return address.to_string() + ":" + std::to_string(peer.port());
}

}  // namespace

// peer_ is read from socket_ after the move. This works because socket_ is declared before peer_,
// so it is built first. lastReceived_ starts at construction, so KeepAlive's silence check counts
// from the moment of connection.
TFiasLink::TFiasLink(const TFiasLinkContext& context, asio::ip::tcp::socket socket, bool opener)
    : context_(context),
      socket_(std::move(socket)),
      opener_(opener),
      peer_(PeerOf(socket_)),
      framer_(context.option.Encoding),
      lastReceived_(Clock::now()),
      aliveTimer_(socket_.get_executor()) {}

asio::awaitable<void> TFiasLink::Run() {
    // Holding self keeps the link alive while this coroutine runs, even after the service has
    // removed it from its set.
    const auto self = shared_from_this();
    // KeepAlive runs as its own coroutine on the same executor and ends on its own once closed_ is
    // set.
    asio::co_spawn(socket_.get_executor(), KeepAlive(), asio::detached);
    std::array<char, 4096> buffer;
    while (!closed_) {
        asio::error_code error;
        const size_t n = co_await socket_.async_read_some(
            asio::buffer(buffer), asio::redirect_error(asio::use_awaitable, error));
        if (error) {
            // eof is the peer's orderly close; any other error is logged with its message. Close
            // does nothing if the link is already closed, for instance when Close ended the read
            // by closing the socket.
            Close(error == asio::error::eof ? "对方关闭连接" : error.message());
            break;
        }
        Receive(std::string_view(buffer.data(), n));
    }
}

void TFiasLink::Receive(std::string_view bytes) {
    // Feed can return several frames from one read, or none when the bytes end in the middle of a
    // record.
    for (TFiasFramer::TFrame& frame : framer_.Feed(bytes)) {
        if (closed_) {
            return;
        }
        // Any frame counts as hearing from the peer, even a malformed one. It resets the silence
        // clock and cancels the opener's first LS.
        lastReceived_ = Clock::now();
        receivedAny_ = true;
        // A malformed frame is logged and shown in the traffic view with only its raw text, then
        // skipped; the link stays up.
        if (!frame.record) {
            Note("记录格式错误 (" + frame.error + "), 已丢弃: " + frame.text);
            TTrafficEvent event;
            event.dropReason = "记录格式错误 (" + frame.error + ")";
            event.request = frame.text;
            Publish(std::move(event));
            continue;
        }
        Note("收到: " + frame.text);
        Handle(*frame.record);
    }
}

// In client mode, first waits kOpenerDelay and sends LS only if the PMS has sent nothing, so a PMS
// that starts the link itself is left to do so. Then, every AliveSeconds, either sends LS or
// closes the link. Example: with AliveSeconds 30 the check needs 60 seconds of silence and runs
// only at the ticks, so a close can come up to almost 90 seconds after the last record.
asio::awaitable<void> TFiasLink::KeepAlive() {
    const auto self = shared_from_this();
    asio::error_code error;
    if (opener_) {
        aliveTimer_.expires_after(kOpenerDelay);
        co_await aliveTimer_.async_wait(asio::redirect_error(asio::use_awaitable, error));
        // The timer error is ignored here: after Close cancels the timer, closed_ is already true,
        // so nothing is sent.
        if (!closed_ && !receivedAny_) {
            SendLink("LS");
        }
    }
    const auto period = std::chrono::seconds(context_.option.AliveSeconds);
    while (!closed_) {
        aliveTimer_.expires_after(period);
        co_await aliveTimer_.async_wait(asio::redirect_error(asio::use_awaitable, error));
        if (closed_) {
            break;
        }
        if (Clock::now() - lastReceived_ >= 2 * period) {
            Close(std::to_string(2 * context_.option.AliveSeconds) + " 秒没有收到记录");
            break;
        }
        SendLink("LS");
    }
}

void TFiasLink::Handle(const TFiasRecord& record) {
    const std::string& type = record.Type();
    if (type == "LS") {
        // The PMS starts the link, or starts it again after a restart: say what we handle.
        alive_ = false;
        // alive_ is reset because the PMS is starting over; the LA that ends this new start-up
        // makes the link alive again.
        SendLinkStart();
    } else if (type == "LA") {
        // An LA is answered only once, to make the link alive; never while it is.
        if (!alive_) {
            alive_ = true;
            Note("链路已建立");
            // SendLinkStart already ends with our LA, so a PMS LA that follows it needs no reply.
            // Only when our last link record was something else, such as our own LS, is the PMS's
            // LA answered.
            if (lastLinkSent_ != "LA") {
                SendLink("LA");
            }
        }
    } else if (type == "LE") {
        // LE is echoed first. The link then closes once WriteNext has emptied the outbox, so the
        // echo reaches the peer before the socket goes down.
        SendLink("LE");
        closeAfterWrite_ = true;
    } else if (TFiasKeyDesk::IsKeyRecord(record)) {
        HandleKey(record);
    } else {
        Note("不处理的记录 " + type + ", 已忽略");
    }
}

void TFiasLink::HandleKey(const TFiasRecord& record) {
    // received is taken before Check, so the traffic event's time includes both the check and the
    // wait on the queue.
    const Clock::time_point received = Clock::now();
    auto checked = context_.desk.Check(record, context_.services);
    // A refused record is answered at once on the I/O thread; nothing is queued and no state or
    // timer is created for it.
    if (auto* refusal = std::get_if<TFiasRecord>(&checked)) {
        Answer(record, *refusal, received);
        return;
    }
    auto job = std::make_shared<TFiasKeyDesk::TKeyJob>(
        std::move(std::get<TFiasKeyDesk::TKeyJob>(checked)));
    // What finished or fired long ago is no longer needed to give anything up.
    std::erase_if(keys_, [](const auto& state) { return *state != 0; });
    std::erase_if(busyTimers_, [](const auto& timer) {
        return timer->expiry() < asio::steady_timer::clock_type::now();
    });
    // This state is shared by the busy timer, the queue job and Close. Each of them moves it with
    // compare_exchange from 0, so at most one of them decides the record.
    auto state = std::make_shared<KeyState>(0);
    keys_.push_back(state);

    // A record the encoder cannot start within the busy time is answered BY and never run.
    auto busy = std::make_shared<asio::steady_timer>(
        socket_.get_executor(), std::chrono::seconds(context_.option.BusySeconds));
    busyTimers_.push_back(busy);
    // The handler captures self, state and job by shared_ptr, so they outlive HandleKey. A timer
    // cancelled by Close reports an error and does nothing.
    busy->async_wait([self = shared_from_this(), state, job, received](asio::error_code error) {
        int waiting = 0;
        // This wins only if the queue has not started the record yet. If the queue reaches it
        // later, its compare_exchange fails and the record is never carried out.
        if (error || !state->compare_exchange_strong(waiting, 2)) {
            return;
        }
        const std::string why = "编码器忙, " + std::to_string(self->context_.option.BusySeconds) +
                                " 秒内未能开始, 不再执行";
        self->Note(why + ": " + job->request.Type());
        self->Answer(job->request,
                     self->context_.desk.Busy(job->request, self->context_.services.clock),
                     received, why);
    });

    // The queue calls this on its own thread, so CarryOut runs there and the answer returns
    // through Deliver. When start is false the state stays 0, and the busy timer or Close still
    // settles the record.
    context_.submit([self = shared_from_this(), state, job, received](bool start) {
        int waiting = 0;
        if (!start || !state->compare_exchange_strong(waiting, 1)) {
            return;
        }
        self->Deliver(job->request, self->context_.desk.CarryOut(*job, self->context_.services),
                      received);
    });
}

// Posting moves the answer onto the I/O thread, where all the link's state is kept. The captured
// self keeps the link alive until the lambda runs.
void TFiasLink::Deliver(TFiasRecord request, TFiasRecord answer, Clock::time_point received) {
    asio::post(socket_.get_executor(),
               [self = shared_from_this(), request = std::move(request), answer = std::move(answer),
                received] { self->Answer(request, answer, received); });
}

void TFiasLink::Answer(const TFiasRecord& request, const TFiasRecord& answer,
                       Clock::time_point received, const std::string& dropReason) {
    // When the link closed in the meantime, Send drops the answer, but the traffic event below is
    // still published.
    Send(answer);
    TTrafficEvent event;
    event.requestType = request.Type();
    // For KZ the room is taken from the answer, whose RN comes from the card read. For KR and KD
    // it comes from the request.
    event.room = request.Type() == "KZ" ? answer.Value("RN") : request.Value("RN");
    event.result = answer.Value("AS");
    event.cardNo = answer.Value("$2");
    event.taken = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - received);
    event.dropReason = dropReason;
    event.request = FormatFiasRecord(request);
    event.reply = FormatFiasRecord(answer);
    Publish(std::move(event));
}

// client and protocol are filled in here, so every event gets them, including those for malformed
// frames.
void TFiasLink::Publish(TTrafficEvent event) const {
    if (!context_.traffic) {
        return;
    }
    event.client = peer_;
    event.protocol = "FIAS";
    context_.traffic->Publish(std::move(event));
}

// Sends LD, then one LR per entry of kLinkRecords, then LA. Each LR's FL value is that record's
// two-character field ids run together.
void TFiasLink::SendLinkStart() {
    const TDateTime now = context_.services.clock.Now();
    Send(TFiasRecord("LD")
             .Add("DA", FiasDate(now))
             .Add("TI", FiasTime(now))
             .Add("V#", DOORLOCK_VERSION)
             .Add("IF", "DL"));
    for (const auto& [type, fields] : kLinkRecords) {
        Send(TFiasRecord("LR").Add("RI", type).Add("FL", fields));
    }
    SendLink("LA");
}

void TFiasLink::SendLink(const char* type) {
    const TDateTime now = context_.services.clock.Now();
    // Kept so Handle can tell whether a PMS LA follows an LA of our own.
    lastLinkSent_ = type;
    Send(TFiasRecord(type).Add("DA", FiasDate(now)).Add("TI", FiasTime(now)));
}

void TFiasLink::Send(const TFiasRecord& record) {
    if (closed_) {
        return;
    }
    Note("发送: " + FormatFiasRecord(record));
    // The record is framed in the configured encoding when it is queued. Only one write runs at a
    // time, so records leave in the order they were sent.
    outbox_.push_back(FrameFiasRecord(record, context_.option.Encoding));
    if (!writeInProgress_) {
        WriteNext();
    }
}

void TFiasLink::WriteNext() {
    if (closed_ || outbox_.empty()) {
        writeInProgress_ = false;
        // The close after an LE waits for an empty outbox, so the echoed LE has already been
        // written.
        if (closeAfterWrite_ && !closed_) {
            Close("对方以 LE 结束链路");
        }
        return;
    }
    writeInProgress_ = true;
    // writing_ holds the bytes in flight because async_write needs its buffer alive until the
    // handler runs, while outbox_ may grow meanwhile.
    writing_ = std::move(outbox_.front());
    outbox_.pop_front();
    asio::async_write(socket_, asio::buffer(writing_),
                      [self = shared_from_this()](asio::error_code error, size_t) {
                          // A failed write closes the link; closed_ then turns later Sends into
                          // no-ops.
                          if (error) {
                              self->writeInProgress_ = false;
                              self->Close(error.message());
                              return;
                          }
                          self->WriteNext();
                      });
}

// Only the first call does anything. Key records still at state 0 are marked given up, so neither
// their queue job nor their busy timer answers them. A record already started (state 1) still
// runs, but Send drops its answer.
void TFiasLink::Close(const std::string& why) {
    if (closed_) {
        return;
    }
    closed_ = true;
    alive_ = false;
    Note("链路断开: " + why);
    for (const auto& state : keys_) {
        int waiting = 0;
        if (state->compare_exchange_strong(waiting, 2)) {
            Note("链路已断开, 不再执行一条密钥记录");
        }
    }
    for (const auto& timer : busyTimers_) {
        timer->cancel();
    }
    aliveTimer_.cancel();
    asio::error_code error;
    // Errors are ignored. Shutting down and closing the socket also ends the read pending in Run.
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, error);
    socket_.close(error);
}

void TFiasLink::Note(const std::string& line) const {
    context_.services.log.WriteLog("FIAS " + peer_ + " " + line);
}
