/*
 * Builds and runs the whole service from one data directory. The constructor sets up the directory
 * lock, the host, the record store and the encoder. StartServer adds the listener and, in
 * door-lock mode with the link on, the FIAS key link; StopServer and the destructor take these
 * down in reverse. The encoder is owned by driver_ but reached through the public DoorlockDriver
 * pointer, as the providers are through PoliceProvider and MemberProvider. CreateHandler picks the
 * handler for the host's mode, and DoorlockServices bundles what a door-lock request works with.
 */
#include "service/ServiceApplication.h"

#include "doorlock/DoorlockMessageHandler.h"
#include "fias/FiasService.h"
#include "host/settings/StoreOption.h"
#include "lock/AdelV91Doorlock.h"
#include "modes/MemberMessageHandler.h"
#include "modes/PoliceMessageHandler.h"

#include <stdexcept>

// Members are built in declaration order, not this list's: the directory lock comes first, so a
// second process fails before it touches the log or the encoder, and host_ comes before
// recordStore_, which takes host_.Log.
TServiceApplication::TServiceApplication(const std::string& dataDirectory, TServiceMode mode,
                                         const TClock& clock)
    : dataDirectoryLock_(dataDirectory),
      host_(dataDirectory, mode, clock),
      recordStore_(host_.Log),
      fiasOption_(dataDirectory + "Option.ini") {
    fiasOption_.Load();
    // The store settings are read again from the same file only to choose the record engine; they
    // are not kept.
    TStoreOption storeOption(dataDirectory + "Option.ini");
    storeOption.Load();
    const std::string pendingPath =
        dataDirectory + TDoorlockRecordManager::kFileName + TDoorlockRecordManager::kPendingSuffix;
    // A failure to open is only logged, so the service still starts without a usable store.
    try {
        recordStore_.Open(MakeRecordEngine(storeOption, dataDirectory, host_.Log), pendingPath);
    } catch (const std::exception& error) {
        // The store tries again at its next operation; journal rows wait in the pending file.
        host_.Log.WriteLog(std::string(error.what()) +
                           " (记录库暂不可用, 每次操作时重试; 发卡记录先存入 " + pendingPath + ")");
    }
    // The callback reads showLockOptions_ when it is called, not when it is made, so a dialog set
    // later through SetLockOptionsDialog is used; an empty one shows nothing.
    driver_ = std::make_unique<TAdelV91Doorlock>(host_.Option, host_.Log, [this] {
        if (showLockOptions_) {
            showLockOptions_();
        }
    });
    driver_->Open();  // a failure is in the log; requests then fail one by one
    DoorlockDriver = driver_.get();
}

TServiceApplication::~TServiceApplication() {
    // The link stops before the server does; a throw from the stop is only logged, since it must
    // not leave the destructor.
    StopFias();
    try {
        host_.StopServer([](const std::string&) {});
    } catch (const std::exception& error) {
        host_.Log.WriteLog(error.what());
    }
    // Whatever the stop reported, a job still running keeps the encoder and the store until it
    // is done; only then do they close.
    host_.FinishWork();
    if (driver_) {
        driver_->Close();
    }
    // The public pointer is cleared before the encoder is freed, so nothing reaches a freed driver
    // through it.
    DoorlockDriver = nullptr;
    driver_.reset();
}

void TServiceApplication::StartServer(const InfoSink& info) {
    host_.StartServer([this] { return CreateHandler(); }, info);
    // Returns without making a link when one already runs, in any mode but door-lock, or with the
    // link off.
    if (host_.Mode != smDoorlock || fiasOption_.Mode == TFiasOption::TMode::Off || fias_) {
        return;
    }
    fias_ = std::make_unique<TFiasService>(fiasOption_, host_.Queue, DoorlockServices(),
                                           &host_.Traffic);
    try {
        // On a failed start the link is dropped, so FiasState reports a default state and a later
        // StartServer can try again; the listener started above stays up.
        fias_->Start();
    } catch (const std::exception& error) {
        // The XML protocol goes on; the link's port is named in the log and on the caller's side.
        fias_.reset();
        host_.Log.WriteLog(error.what());
        throw;
    }
}

void TServiceApplication::StopServer(const InfoSink& info) {
    StopFias();
    host_.StopServer(info);
}

void TServiceApplication::StopFias() {
    if (fias_) {
        fias_->Stop();
        fias_.reset();
    }
}

std::optional<TFiasLinkState> TServiceApplication::FiasState() const {
    if (host_.Mode != smDoorlock || fiasOption_.Mode == TFiasOption::TMode::Off) {
        return std::nullopt;
    }
    return fias_ ? fias_->State() : TFiasLinkState{};
}

TDoorlockServices TServiceApplication::DoorlockServices() {
    return {host_.SysOption, host_.Log, recordStore_, DoorlockDriver, host_.Clock};
}

void TServiceApplication::InstallPoliceProvider(std::unique_ptr<TBasePolice> provider) {
    if (host_.ServerActive()) {
        throw std::logic_error("a provider is installed before the server starts");
    }
    policeProvider_ = std::move(provider);
    PoliceProvider = policeProvider_.get();
}

void TServiceApplication::InstallMemberProvider(std::unique_ptr<TBaseMember> provider) {
    if (host_.ServerActive()) {
        throw std::logic_error("a provider is installed before the server starts");
    }
    memberProvider_ = std::move(provider);
    MemberProvider = memberProvider_.get();
}

std::unique_ptr<TMessageHandler> TServiceApplication::CreateHandler() {
    switch (host_.Mode) {
        case smPolice:
            // A provider that was never installed reaches the handler as a null pointer.
            return std::make_unique<TPoliceMessageHandler>(host_.Log, PoliceProvider);
        case smMember:
            return std::make_unique<TMemberMessageHandler>(host_.Log, MemberProvider);
        case smDoorlock:
            break;
    }
    // Door-lock mode, and any mode value not listed in the switch, gets the door-lock handler.
    return std::make_unique<TDoorlockMessageHandler>(DoorlockServices());
}
