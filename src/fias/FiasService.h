#pragma once

#include <cstdint>
#include <memory>

class TEncoderQueue;
class TFiasOption;
class TTrafficMonitor;
struct TDoorlockServices;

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

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};
