#include "host/ServiceHost.h"

#include "host/net/ConnectionPolicy.h"
#include "host/net/RequestServer.h"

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

TServiceHost::TServiceHost(const std::string& dataDirectory, TServiceMode mode, const TClock& clock)
    : DataDirectory(dataDirectory),
      Mode(mode),
      Clock(clock),
      Option(LoadedOption(dataDirectory + "Option.ini")),
      Log(TLogFile::DailyFiles{}, dataDirectory, clock),
      SysOption(LoadedSysOption(dataDirectory + "Option.ini")) {
    InfoOf(mode);  // refuses an unknown mode before anything runs
    if (!SysOption.Password) {
        Log.WriteLog("未设置管理员密码(Option.ini 无 Password, Install.ini 无 DefaultPassword), "
                     "任何密码都不会被接受");
    }
}

TServiceHost::~TServiceHost() { FinishWork(); }

bool TServiceHost::ServerActive() const { return server_ && server_->Active(); }

uint16_t TServiceHost::ListeningPort() const { return ServerActive() ? server_->Port() : 0; }

void TServiceHost::StartServer(HandlerFactory handlerFactory, const InfoSink& info) {
    const ServiceModeInfo& mode = InfoOf(Mode);
    const int32_t port = SysOption.*mode.port;
    info(mode.startLine);
    if (port < 0 || port > 65535) {
        throw std::runtime_error("Invalid port " + std::to_string(port));
    }
    TConnectionPolicy policy = ConnectionPolicyFromSettings();
    const size_t wanted = policy.maxConnections;
    server_ = std::make_unique<TRequestServer>(std::move(handlerFactory), Queue,
                                               [this](const std::string& line) { Log.WriteLog(line); },
                                               std::move(policy));
    // Compared with the limit in force, which is the default when the setting was unusable.
    if (server_->MaxConnections() < wanted) {
        Log.WriteLog("MaxConnections=" + std::to_string(wanted) + " 超出打开文件数上限, 按 " +
                     std::to_string(server_->MaxConnections()) + " 执行");
    }
    server_->Activate(static_cast<uint16_t>(port));
}

TConnectionPolicy TServiceHost::ConnectionPolicyFromSettings() {
    TConnectionPolicy policy;
    if (SysOption.IdleTimeoutSeconds >= 0) {
        policy.idleTimeout = std::chrono::seconds(SysOption.IdleTimeoutSeconds);
    } else {
        Log.WriteLog("IdleTimeoutSeconds=" + std::to_string(SysOption.IdleTimeoutSeconds) + " 无效, 按 " +
                     std::to_string(policy.idleTimeout.count()) + " 执行");
    }
    if (SysOption.MaxConnections > 0) {
        policy.maxConnections = static_cast<size_t>(SysOption.MaxConnections);
    } else {
        Log.WriteLog("MaxConnections=" + std::to_string(SysOption.MaxConnections) + " 无效, 按 " +
                     std::to_string(policy.maxConnections) + " 执行");
    }
    std::vector<std::string> rejected;
    policy.allowedClients = TClientFilter::Parse(SysOption.AllowedClients, rejected);
    for (const std::string& entry : rejected) {
        Log.WriteLog("AllowedClients 中的 '" + entry + "' 不是地址或网段, 已忽略");
    }
    if (policy.allowedClients.AllowsNone()) {
        Log.WriteLog("AllowedClients 中没有可用的地址或网段, 不接受任何客户端");
    }
    return policy;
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
