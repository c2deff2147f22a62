#include "service/ServiceApplication.h"

#include "lock/AdelV91Doorlock.h"

namespace {

// Stands in for the door-lock handler: records the request, sends nothing.
class TRequestLogger final : public TMessageHandler {
public:
    explicit TRequestLogger(TLogFile& log) : log_(log) {}
    void HandleMessage(TConnection&, const std::string& request) override {
        log_.WriteLog("收到消息: \r\n" + request);
    }

private:
    TLogFile& log_;
};

}  // namespace

TServiceApplication::TServiceApplication(const std::string& programDirectory, TServiceMode mode,
                                         const Clock& clock)
    : host_(programDirectory, mode, clock) {
    driver_ = std::make_unique<TAdelV91Doorlock>(host_.Option, host_.Log);
    driver_->Open();  // a failure is in the log; requests then fail one by one
    DoorlockDriver = driver_.get();
}

TServiceApplication::~TServiceApplication() {
    try {
        host_.StopServer([](const std::string&) {});
    } catch (const std::exception& error) {
        host_.Log.WriteLog(error.what());
    }
    if (driver_) {
        driver_->Close();
    }
    DoorlockDriver = nullptr;
    driver_.reset();
}

void TServiceApplication::StartServer(const InfoSink& info) {
    host_.StartServer([this] { return CreateHandler(); }, info);
}

void TServiceApplication::StopServer(const InfoSink& info) { host_.StopServer(info); }

std::unique_ptr<TMessageHandler> TServiceApplication::CreateHandler() {
    return std::make_unique<TRequestLogger>(host_.Log);
}
