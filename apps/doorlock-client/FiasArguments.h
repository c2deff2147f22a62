#pragma once

#include "FiasExchange.h"
#include "FiasPmsRecords.h"

#include <optional>
#include <string>
#include <vector>

// What `doorlock-client fias ...` asks for.
struct FiasCall {
    bool help = false;  // --help: nothing else was read
    FiasKeyCommand command = FiasKeyCommand::Issue;
    FiasKeyFields fields;
    FiasLinkSettings link;
    bool verbose = false;
};

// Reads the arguments after "fias": the command, then options in any order. Nothing when they
// are bad usage (no or an unknown command, an unknown option or one the command does not take,
// a missing --room, a value that is no port, date, time or encoding), the reason in `problem`.
std::optional<FiasCall> ParseFiasArguments(const std::vector<std::string>& args,
                                           std::string& problem);
