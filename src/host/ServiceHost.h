#pragma once

#include "host/log/LogFile.h"
#include "host/net/MessageHandler.h"
#include "host/queue/EncoderQueue.h"
#include "host/settings/Option.h"
#include "host/settings/ServiceMode.h"
#include "host/settings/SysOption.h"
#include "host/text/DateTime.h"
#include "host/traffic/TrafficMonitor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TRequestServer;
struct TConnectionPolicy;

// The host's process-wide objects in their start-up order (settings, log, system settings) and
// the request server that runs while the service is up. Members are declared in that order, so
// they also go away in the reverse order.
class TServiceHost {
public:
    using InfoSink = std::function<void(const std::string& line)>;

    // Loads TOption from Option.ini, creates the daily log, loads TSysOption. The log's first
    // line names the program, its version, the data directory and the mode's port; then come
    // the setting findings, and a line when no administrator password is in force.
    TServiceHost(const std::string& dataDirectory, TServiceMode mode,
                 const TClock& clock = SystemClock());
    ~TServiceHost();

    // Appends the mode's start line to the info sink, then listens on the mode's port. Throws
    // std::runtime_error when the port cannot be bound (the start line has been shown already).
    void StartServer(HandlerFactory handlerFactory, const InfoSink& info);
    // Stops the server (if it ever started), then appends the stop line. Throws "Terminate Thread
    // Timeout" without the stop line when connections are still busy after five seconds.
    void StopServer(const InfoSink& info);
    // Ends all work: releases the server (waiting for its running request and its reply), drops
    // what is still queued and joins the queue's thread. After it nothing touches the encoder or
    // the record store any more, so they may close.
    void FinishWork();

    bool ServerActive() const;
    // The port listened on (useful when the setting is 0); 0 when not listening.
    uint16_t ListeningPort() const;

    // Where Option.ini, the log and the record store are kept.
    const std::string DataDirectory;
    const TServiceMode Mode;
    const TClock& Clock;
    TOption Option;
    TLogFile Log;
    TSysOption SysOption;
    // What cannot be used in Option.ini as written (CheckSettings); logged at start-up.
    const std::vector<std::string> SettingFindings;
    // Every request and every operator step that touches the encoder, the record store or the
    // settings file runs here, one at a time.
    TEncoderQueue Queue;
    // The requests of every protocol, for the operator's traffic view.
    TTrafficMonitor Traffic;

private:
    // The connection limits of the settings, defaults where they cannot be used.
    TConnectionPolicy ConnectionPolicyFromSettings() const;

    std::unique_ptr<TRequestServer> server_;
};
