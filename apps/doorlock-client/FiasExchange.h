#pragma once

#include "fias/FiasRecord.h"
#include "host/settings/FiasEncodingSetting.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

// How the PMS side reaches the server's FIAS key link.
struct FiasLinkSettings {
    std::string host;  // empty: 127.0.0.1 to connect to, every address to listen on
    uint16_t port = 5010;
    TFiasEncoding encoding = TFiasEncoding::Utf8;
    int timeoutSeconds = 30;
    // Be the PMS interface the server connects to (its Mode 1) instead of connecting to the
    // server (its Mode 2).
    bool listen = false;
};

// Carries one key record over a FIAS link as a PMS does: sends LS, waits for the server's LA
// (answering its LS with LA), answers LA, sends the record, answers alive checks until the
// answer comes, then ends the link with LE and waits up to two seconds for the server's LE.
// Returns the answer (a KA, or a KZ for a KZ); nothing when none came because the connection
// was refused or closed, the server ended the link or the time ran out, the reason then in
// `problem`. With a trace, every record sent is a line on it after "> ", every one received
// after "< ".
std::optional<TFiasRecord> ExchangeFiasRecord(const FiasLinkSettings& settings,
                                              const TFiasRecord& request, std::ostream* trace,
                                              std::string& problem);
