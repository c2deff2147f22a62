#pragma once

#include "host/traffic/TrafficEvent.h"

#include "host/net/ConnectionPolicy.h"
#include "host/net/MessageHandler.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TEncoderQueue;

// The TCP side of the service: one IPv4 listener on 0.0.0.0, one request and at most one reply
// per connection. A few I/O threads serve every socket, so idle connections cost no thread; each
// complete request becomes a job on the encoder queue, so a slow encoder never stops the server
// from accepting and reading, and requests reach the encoder in the order they arrived.
class TRequestServer {
public:
    using LogSink = std::function<void(const std::string& line)>;
    using TrafficSink = std::function<void(TTrafficEvent event)>;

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

    // Every request, answered, dropped or refused, and every connection closed without one, goes
    // to the sink as a traffic event (protocol "XML"). Set it before Activate.
    void SetTrafficSink(TrafficSink sink);

    // Stops listening, drops the requests still queued (closing their connections), closes every
    // connection still reading, lets a running request finish and send its reply, and waits for
    // the connections: at once, then every 250 ms, 5000 ms in all. Throws std::runtime_error
    // "Terminate Thread Timeout" when some are still open then; the running job goes on.
    void Deactivate();

    bool Active() const;
    // The port listened on, useful after Activate(0).
    uint16_t Port() const;
    // Connections accepted and not yet closed.
    size_t LiveConnections() const;
    // The connection limit in force.
    size_t MaxConnections() const;

private:
    // Asio and the connections' state stay out of this header.
    class Impl;
    std::unique_ptr<Impl> impl_;
};
