#include "service/ServiceApplication.h"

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
    : host_(programDirectory, mode, clock) {}

TServiceApplication::~TServiceApplication() {
    try {
        host_.StopServer([](const std::string&) {});
    } catch (const std::exception& error) {
        host_.Log.WriteLog(error.what());
    }
}

void TServiceApplication::StartServer(const InfoSink& info) {
    host_.StartServer([this] { return CreateHandler(); }, info);
}

void TServiceApplication::StopServer(const InfoSink& info) { host_.StopServer(info); }

std::unique_ptr<TMessageHandler> TServiceApplication::CreateHandler() {
    return std::make_unique<TRequestLogger>(host_.Log);
}
