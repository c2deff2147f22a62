/*
 * Builds the host's process-wide objects in member order, writes a start-up banner and the
 * Option.ini findings to the log, and owns the request server while the service runs. StartServer
 * turns the system settings into a connection policy, creates a TRequestServer that feeds the
 * shared encoder queue and writes to this log, and then activates it. StopServer only deactivates
 * the server. FinishWork, which the destructor also runs, destroys the server before it stops the
 * queue.
 */
#include "host/ServiceHost.h"

#include "host/SettingsCheck.h"
#include "host/net/ConnectionPolicy.h"
#include "host/net/RequestServer.h"

#include <errno.h>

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
      SysOption(LoadedSysOption(dataDirectory + "Option.ini")),
      SettingFindings(CheckSettings(dataDirectory + "Option.ini")),
      Traffic(clock) {
    const ServiceModeInfo& info = InfoOf(mode);  // refuses an unknown mode before anything runs
    // program_invocation_short_name is the glibc name declared in <errno.h>, which is why that
    // header is included. The port shown is the mode's field of SysOption, selected through the
    // member pointer in the mode's info.
    Log.WriteLog(std::string(program_invocation_short_name) + " " + DOORLOCK_VERSION +
                 ", 数据目录 " + DataDirectory + ", 端口 " + std::to_string(SysOption.*info.port));
    for (const std::string& finding : SettingFindings) {
        Log.WriteLog(finding);
    }
    // The warning depends only on whether SysOption holds a password, whichever file supplied it.
    if (!SysOption.Password) {
        Log.WriteLog(
            "未设置管理员密码(Option.ini 无 Password, Install.ini 无 DefaultPassword), "
            "任何密码都不会被接受");
    }
}

TServiceHost::~TServiceHost() {
    FinishWork();
}

bool TServiceHost::ServerActive() const {
    return server_ && server_->Active();
}

uint16_t TServiceHost::ListeningPort() const {
    return ServerActive() ? server_->Port() : 0;
}

void TServiceHost::StartServer(HandlerFactory handlerFactory, const InfoSink& info) {
    const ServiceModeInfo& mode = InfoOf(Mode);
    // The field is an int32_t and is narrowed to uint16_t only in the Activate call, so it is
    // range-checked first. For example, -1 throws "Invalid port -1" after the start line has
    // already been sent. A value of 0 passes and listens on any free port.
    const int32_t port = SysOption.*mode.port;
    info(mode.startLine);
    if (port < 0 || port > 65535) {
        throw std::runtime_error("Invalid port " + std::to_string(port));
    }
    TConnectionPolicy policy = ConnectionPolicyFromSettings();
    // This is read before the policy is moved into the server, so the limit that was asked for can
    // still be compared with the one the server enforces.
    const size_t wanted = policy.maxConnections;
    server_ = std::make_unique<TRequestServer>(
        std::move(handlerFactory), Queue, [this](const std::string& line) { Log.WriteLog(line); },
        std::move(policy));
    // Compared with the limit in force, which is the default when the setting was unusable.
    if (server_->MaxConnections() < wanted) {
        Log.WriteLog("MaxConnections=" + std::to_string(wanted) + " 超出打开文件数上限, 按 " +
                     std::to_string(server_->MaxConnections()) + " 执行");
    }
    server_->SetTrafficSink([this](TTrafficEvent event) { Traffic.Publish(std::move(event)); });
    server_->Activate(static_cast<uint16_t>(port));
}

TConnectionPolicy TServiceHost::ConnectionPolicyFromSettings() const {
    // What cannot be used is among the setting findings, logged at start-up.
    TConnectionPolicy policy;
    // A negative value keeps the policy's default. Zero is kept, and the settings check describes
    // it as no limit.
    if (SysOption.IdleTimeoutSeconds >= 0) {
        policy.idleTimeout = std::chrono::seconds(SysOption.IdleTimeoutSeconds);
    }
    if (SysOption.MaxConnections > 0) {
        policy.maxConnections = static_cast<size_t>(SysOption.MaxConnections);
    }
    std::vector<std::string> rejected;
    // The rejected entries are not used here. Any AllowedClients entry that is not an address or
    // range gets no filter rule.
    policy.allowedClients = TClientFilter::Parse(SysOption.AllowedClients, rejected);
    return policy;
}

void TServiceHost::FinishWork() {
    // The server goes first. Its destructor waits for its job that is running and that job's
    // reply, and those jobs use the log and the handler factory. Only then are the remaining
    // queued jobs dropped and the queue's thread joined.
    server_.reset();
    Queue.Stop();
}

void TServiceHost::StopServer(const InfoSink& info) {
    if (server_) {
        server_->Deactivate();
    }
    info(kServerStoppedLine);
}
