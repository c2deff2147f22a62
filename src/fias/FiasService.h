#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class TEncoderQueue;
class TFiasOption;
class TTrafficMonitor;
struct TDoorlockServices;

// Where the FIAS link stands, as the operator's status bar shows it.
struct TFiasLinkState {
    enum class TStage { Off, Listening, Connecting, Connected, Alive };
    TStage stage = TStage::Off;
    // Listening: the port; Connecting, and a link in client mode: the PMS interface's host:port;
    // a link in server mode: the PMS's address:port.
    std::string where;
    size_t links = 0;  // connections up; server mode may have several
};

// The FIAS key link beside the XML protocol. In client mode it connects to the PMS interface and
// keeps the link, connecting again after a failure; in server mode it listens for PMS
// connections, each its own link. Key records run one at a time on the encoder queue, behind
// whatever came before them from any protocol or window.
class TFiasService {
public:
    // Keeps the settings, the queue and the services; nothing starts yet. Each key record's
    // outcome is published to traffic when it is given.
    TFiasService(const TFiasOption& option, TEncoderQueue& queue, const TDoorlockServices& services,
                 TTrafficMonitor* traffic = nullptr);
    // Stop().
    ~TFiasService();
    TFiasService(const TFiasService&) = delete;
    TFiasService& operator=(const TFiasService&) = delete;

    // Starts the link in the background. In server mode throws std::runtime_error naming the
    // port when it cannot listen.
    void Start();
    // Drops the key records still waiting, waits for the one that is running, closes every link.
    // Safe to call more than once.
    void Stop();
    // Where the link stands now: Off before Start and from Stop on; from any thread, without
    // waiting for the link's thread.
    TFiasLinkState State() const;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};
