/*
 * Turns the arguments after "fias" into a FiasCall, or into nothing plus a reason in problem. One
 * pass sorts each argument into a flag, a record-field option, a link option or the command word,
 * and it records every record option given together with the mask of commands that accept it. Only
 * after the pass, once the command word is known, are those masks checked against the command's
 * bit and the typed values checked: dates, time, port, timeout, encoding. Options may therefore
 * come before or after the command.
 */
#include "FiasArguments.h"

#include "fias/FiasDates.h"
#include "host/text/ClockTime.h"
#include "host/text/WholeNumber.h"

#include <algorithm>
#include <map>

namespace {

// Which commands take an option, one bit each.
constexpr unsigned kIssue = 1;
constexpr unsigned kRead = 2;
constexpr unsigned kCheckOut = 4;

// Ties a command word to its enum value and to the bit tested against each given option's mask.
struct CommandName {
    const char* word;
    FiasKeyCommand command;
    unsigned bit;
};

constexpr CommandName kCommands[] = {
    {"issue", FiasKeyCommand::Issue, kIssue},
    {"read", FiasKeyCommand::Read, kRead},
    {"checkout", FiasKeyCommand::CheckOut, kCheckOut},
};

// The options that fill a field of the key record, and the commands whose record has the field:
// an option the record would drop is refused, so that `read --room 0101` does not look like a
// read of room 0101.
struct FieldOption {
    const char* name;
    // A pointer to member, so one assignment in the loop can fill whichever string field of
    // call.fields the table names.
    std::string FiasKeyFields::*field;
    unsigned commands;
};

constexpr FieldOption kFieldOptions[] = {
    {"--room", &FiasKeyFields::room, kIssue | kCheckOut},
    {"--guest", &FiasKeyFields::guest, kIssue},
    {"--register-id", &FiasKeyFields::registerId, kIssue | kCheckOut},
    {"--arrival", &FiasKeyFields::arrival, kIssue},
    {"--departure", &FiasKeyFields::departure, kIssue},
    {"--time", &FiasKeyFields::time, kIssue},
    {"--encoder", &FiasKeyFields::encoder, kIssue | kRead | kCheckOut},
    {"--workstation", &FiasKeyFields::workstation, kIssue | kRead | kCheckOut},
};

// Empty text passes here, so PositiveNumber checks for emptiness first.
bool AreDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digits only: ParseWholeNumber would also take blanks and a sign.
std::optional<int32_t> PositiveNumber(std::string_view text) {
    if (text.empty() || !AreDigits(text)) {
        return std::nullopt;
    }
    const auto number = ParseWholeNumber(text);
    // Zero is refused as well as anything ParseWholeNumber rejects, so "0" gives nothing.
    return number && *number > 0 ? number : std::nullopt;
}

}  // namespace

std::optional<FiasCall> ParseFiasArguments(const std::vector<std::string>& args,
                                           std::string& problem) {
    FiasCall call;
    // Port, encoding and timeout stay text until after the loop; a repeated option simply
    // overwrites, so the last value given is the one checked.
    std::string word, port, encoding, timeout;
    // --host goes straight into the link settings since any text is accepted; the others need
    // parsing later.
    const std::map<std::string, std::string*> linkOptions = {
        {"--host", &call.link.host},
        {"--port", &port},
        {"--encoding", &encoding},
        {"--timeout", &timeout},
    };
    // Kept so options given before the command word can be checked once the command is known.
    std::vector<std::pair<std::string, unsigned>> given;  // record options and their commands
    // Returns std::nullopt, which converts to an empty optional<FiasCall> at each return.
    const auto fail = [&problem](std::string why) {
        problem = std::move(why);
        return std::nullopt;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const auto field = std::find_if(std::begin(kFieldOptions), std::end(kFieldOptions),
                                        [&arg](const FieldOption& o) { return arg == o.name; });
        const bool isField = field != std::end(kFieldOptions);
        // Help stops parsing where it stands: later arguments are never looked at, but an earlier
        // bad one has already failed.
        if (arg == "--help" || arg == "-h") {
            call.help = true;
            return call;
        }
        if (arg == "--copy") {
            call.fields.copy = true;
            // Recorded with the issue mask only, so `read --copy` is refused after the loop.
            given.emplace_back(arg, kIssue);
        } else if (arg == "--listen") {
            call.link.listen = true;
        } else if (arg == "--verbose") {
            call.verbose = true;
        } else if (isField || linkOptions.count(arg)) {
            // An option at the very end has no value, e.g. `issue --room` fails with "--room needs
            // a value".
            if (i + 1 == args.size()) {
                return fail(arg + " needs a value");
            }
            // The next argument is taken whatever it is, so `--guest --copy` sets the guest to
            // "--copy".
            const std::string& value = args[++i];
            if (isField) {
                call.fields.*(field->field) = value;
                given.emplace_back(arg, field->commands);
            } else {
                *linkOptions.at(arg) = value;
            }
        } else if (arg.starts_with("-")) {
            return fail("unknown option: " + arg);
        } else if (word.empty()) {
            word = arg;
        } else {
            return fail("unexpected argument: " + arg);
        }
    }

    if (word.empty()) {
        return fail("fias needs a command: issue, read or checkout");
    }
    const auto command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                      [&word](const CommandName& c) { return word == c.word; });
    if (command == std::end(kCommands)) {
        return fail("unknown fias command: " + word);
    }
    call.command = command->command;
    // Any option not meant for this command is refused, e.g. `read --room 0101` fails because
    // --room's mask has no read bit.
    for (const auto& option : given) {
        if ((option.second & command->bit) == 0) {
            return fail("fias " + word + " takes no " + option.first);
        }
    }
    // Issue and checkout records carry the room, so they require it; read does not.
    if ((command->bit & (kIssue | kCheckOut)) && call.fields.room.empty()) {
        return fail("fias " + word + " needs --room");
    }
    for (const auto& [name, value] : {std::pair{"--arrival", call.fields.arrival},
                                      std::pair{"--departure", call.fields.departure}}) {
        // Dates are only checked for form; the text is kept as typed.
        if (!value.empty() && !ParseFiasDate(value)) {
            return fail(std::string(name) + " takes a date YYMMDD, not " + value);
        }
    }
    if (!call.fields.time.empty()) {
        const auto minutes = ParseClockMinutes(call.fields.time);
        if (!minutes) {
            return fail("--time takes a time HH:MM, not " + call.fields.time);
        }
        // The stored time is rewritten in the form FormatClockMinutes gives, so the record carries
        // that form rather than what was typed.
        call.fields.time = FormatClockMinutes(*minutes);
    }
    if (!port.empty()) {
        const auto number = PositiveNumber(port);
        // The upper bound guards the cast to uint16_t: 70000 is refused rather than wrapping to
        // 4464.
        if (!number || *number > 65535) {
            return fail("--port takes a port number from 1 to 65535, not " + port);
        }
        call.link.port = static_cast<uint16_t>(*number);
    }
    if (!timeout.empty()) {
        const auto seconds = PositiveNumber(timeout);
        if (!seconds) {
            return fail("--timeout takes a whole number of seconds, not " + timeout);
        }
        call.link.timeoutSeconds = *seconds;
    }
    if (!encoding.empty()) {
        const auto parsed = ParseFiasEncoding(encoding);
        if (!parsed) {
            return fail("--encoding takes UTF-8 or GBK, not " + encoding);
        }
        call.link.encoding = *parsed;
    }
    return call;
}
