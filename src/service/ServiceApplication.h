#pragma once

#include "doorlock/DoorlockRecordManager.h"
#include "doorlock/DoorlockServices.h"
#include "fias/FiasService.h"
#include "host/ServiceHost.h"
#include "host/files/DirectoryLock.h"
#include "host/settings/FiasOption.h"
#include "lock/BaseDoorlock.h"
#include "modes/BaseMember.h"
#include "modes/BasePolice.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// The whole service process: the host's objects, then the record store and the encoder, in the
// start-up order; the server between them; and the shut-down order in reverse. The desktop program
// and the headless service both run one of these.

class TServiceApplication {
public:
    using InfoSink = TServiceHost::InfoSink;

    // Start-up up to, but not including, the server: settings, log, system settings, record store,
    // encoder (opened; a failure only logged). Throws std::runtime_error before anything else
    // when another process serves the data directory: two would share one encoder and one log.
    TServiceApplication(const std::string& dataDirectory, TServiceMode mode,
                        const TClock& clock = SystemClock());
    // Stops the server if it still runs, waits for the job that is running (however long the
    // stop took), closes the encoder session, releases the encoder, the record store and last
    // the log.
    ~TServiceApplication();
    TServiceApplication(const TServiceApplication&) = delete;
    TServiceApplication& operator=(const TServiceApplication&) = delete;

    // Shows the mode's start line, then listens, and starts the FIAS key link when it is on
    // (door-lock mode only); throws when a port cannot be bound.
    void StartServer(const InfoSink& info);
    // Stops the FIAS link and the server, then shows the stop line; throws "Terminate Thread
    // Timeout".
    void StopServer(const InfoSink& info);

    // What the encoder's ShowOptions shows: the desktop program's lock options dialog, which
    // works on this service's settings and queue and so can only be made once the service
    // exists. Set it before the server starts; without it ShowOptions shows nothing.
    void SetLockOptionsDialog(std::function<void()> show) { showLockOptions_ = std::move(show); }

    TServiceHost& Host() { return host_; }
    TDoorlockRecordManager& RecordStore() { return recordStore_; }
    // The FIAS key link's state; nothing when the link is off in the settings or the mode is not
    // door-lock. Call it on the thread that starts and stops the server; it does not wait.
    std::optional<TFiasLinkState> FiasState() const;
    // What a door-lock request or the test dialog works with; use it only in a job on the host's
    // queue.
    TDoorlockServices DoorlockServices();

    // Installs the guest-data source of the police mode, or the member-card device of the
    // member mode; only before the server starts (throws std::logic_error after). The service
    // keeps it until it ends.
    void InstallPoliceProvider(std::unique_ptr<TBasePolice> provider);
    void InstallMemberProvider(std::unique_ptr<TBaseMember> provider);

    // The encoder, for everything but start-up and shut-down; empty means no encoder.
    TBaseDoorlock* DoorlockDriver = nullptr;
    // The providers of modes 2 and 3; empty unless installed.
    TBasePolice* PoliceProvider = nullptr;
    TBaseMember* MemberProvider = nullptr;

private:
    std::unique_ptr<TMessageHandler> CreateHandler();
    void StopFias();

    TDirectoryLock dataDirectoryLock_;
    std::function<void()> showLockOptions_;
    std::unique_ptr<TBasePolice> policeProvider_;
    std::unique_ptr<TBaseMember> memberProvider_;
    TServiceHost host_;
    TDoorlockRecordManager recordStore_;
    std::unique_ptr<TBaseDoorlock> driver_;
    TFiasOption fiasOption_;
    std::unique_ptr<TFiasService> fias_;  // while the server runs with the link on
};
