#include "host/ServiceHost.h"

namespace {

TOption LoadedOption(const std::string& fileName) {
    TOption option(fileName);
    option.Load();
    return option;
}

TSysOption LoadedSysOption(const std::string& fileName) {
    TSysOption option(fileName);
    option.Load();
    return option;
}

}  // namespace

TServiceHost::TServiceHost(const std::string& programDirectory, TServiceMode mode, const Clock& clock)
    : ProgramDirectory(programDirectory),
      Mode(mode),
      clock(clock),
      Option(LoadedOption(programDirectory + "Option.ini")),
      Log(TLogFile::FileNameFor(programDirectory, clock.Now()), clock),
      SysOption(LoadedSysOption(programDirectory + "Option.ini")) {
    InfoOf(mode);  // refuses an unknown mode before anything runs
    if (!SysOption.Password) {
        Log.WriteLog("未设置管理员密码(Option.ini 无 Password, Install.ini 无 DefaultPassword), "
                     "任何密码都不会被接受");
    }
}

TServiceHost::~TServiceHost() { FinishWork(); }

void TServiceHost::StartServer(HandlerFactory handlerFactory, const InfoSink& info) {
    const ServiceModeInfo& mode = InfoOf(Mode);
    const int32_t port = SysOption.*mode.port;
    info(mode.startLine);
    if (port < 0 || port > 65535) {
        throw std::runtime_error("Invalid port " + std::to_string(port));
    }
    server_ = std::make_unique<TRequestServer>(std::move(handlerFactory), Queue,
                                               [this](const std::string& line) { Log.WriteLog(line); });
    server_->Activate(static_cast<uint16_t>(port));
}

void TServiceHost::FinishWork() {
    server_.reset();
    Queue.Stop();
}

void TServiceHost::StopServer(const InfoSink& info) {
    if (server_) {
        server_->Deactivate();
    }
    info(kServerStoppedLine);
}
