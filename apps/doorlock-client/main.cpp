// doorlock-client: sends one request to a door-lock interface server and prints the reply.
// Exit status: 0 when ResultCode is 200, 1 for any other reply, 2 when no reply came; for
// `fias`, 0 when the answer's AS is OK, 1 for any other AS, 2 when no answer came.

#include "ClientRequest.h"
#include "FiasArguments.h"

#include "host/text/DateTime.h"

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>

#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Shared by both protocols: no reply on the plain link, no answer on the FIAS link.
constexpr int kNoReply = 2;
// Also returned when the file for send cannot be read.
constexpr int kUsage = 64;

// Printed to standard output for --help, and to standard error after the reason for bad usage.
const char* const kUsageText = R"(Usage: doorlock-client [options] COMMAND
       doorlock-client fias COMMAND [options]

Sends one request to a door-lock interface server and prints the reply.

Commands:
  issue      issue a guest card: --room is required; building and floor default to 00,
             the stay to now until noon tomorrow
             --building CODE  --floor CODE  --room NUMBER  --guest NAME
             --register-id ID  --checkin "yyyy-MM-dd hh:mm[:ss]"  --checkout "..."  --copy
  read       read the card lying on the encoder
  erase      erase the card lying on the encoder
  send FILE  send the file's text as it is ("-" reads standard input)

Options:
  --host HOST        server address (default 127.0.0.1)
  --port PORT        server port (default 8886)
  --timeout SECONDS  for connecting and for the reply (default 30)
  --help             show this text

Exit status: 0 when the reply's ResultCode is 200, 1 for any other reply,
2 when no reply came (connection refused or closed, or timed out), 64 for bad usage.

fias plays the PMS on the server's FIAS key link: it starts the link (LS, then LA after the
server's LD, LR and LA), sends one key record, answers the server's alive checks (LS) with LA,
prints the answer record (a KA, or a KZ for read) and ends the link with LE.

FIAS commands:
  issue      make a key: a KR with KT N (KT D with --copy); --room is required
  read       read the card lying on the encoder: a KZ
  checkout   check the room out: a KD; --room is required

FIAS record fields (DA and TI are the time of sending):
  --room RN           room number as the PMS writes it (RN; issue and checkout)
  --guest NAME        guest name (GN; issue)
  --register-id NO    reservation number (G#; issue and checkout)
  --arrival YYMMDD    arrival date (GA; issue)
  --departure YYMMDD  departure date (GD; issue; default tomorrow)
  --time HH:MM        departure time (DT; issue; left out, the server's CheckOutTime applies)
  --copy              a duplicate: the room's other keys stay valid (KT D; issue)
  --encoder KC        key encoder (KC)
  --workstation WS    PMS workstation (WS)

FIAS link options:
  --host HOST         server address (default 127.0.0.1); with --listen, the address to listen
                      on (default every address)
  --port PORT         server port, or with --listen the port to listen on (default 5010)
  --encoding NAME     UTF-8 or GBK, as the server's [Fias] Encoding (default UTF-8)
  --timeout SECONDS   for the link and for the answer (default 30)
  --listen            be the PMS interface: listen on --port and wait for the server in Mode 1
                      to connect; without it, connect to the server in Mode 2
  --verbose           show every record on standard error: "> " sent, "< " received

FIAS exit status: 0 when the answer's AS is OK, 1 for any other AS, 2 when no answer came
(connection refused or closed, link ended, or timed out), 64 for bad usage.
)";

// The port stays text because it goes straight to the resolver as a service name.
struct Options {
    std::string host = "127.0.0.1";
    std::string port = "8886";
    int timeoutSeconds = 30;
    std::string command;
    std::string file;
    IssueCardFields issue;
};

// Reads the plain-protocol arguments in one pass, then checks the command and fills the issue
// defaults; nothing with a reason in problem on bad usage.
std::optional<Options> ParseArguments(const std::vector<std::string>& args, std::string& problem) {
    Options options;
    // Defaults are set before the loop so --building and --floor can overwrite them.
    options.issue.building = "00";
    options.issue.floor = "00";
    // Held aside and applied to the fields only when the command is issue.
    bool copy = false;
    std::string checkIn, checkOut;
    // Each option that takes a value points at where its text goes; --timeout is handled apart
    // because it needs parsing.
    const std::map<std::string, std::string*> valued = {
        {"--host", &options.host},
        {"--port", &options.port},
        {"--building", &options.issue.building},
        {"--floor", &options.issue.floor},
        {"--room", &options.issue.room},
        {"--guest", &options.issue.guest},
        {"--register-id", &options.issue.registerId},
        {"--checkin", &checkIn},
        {"--checkout", &checkOut},
    };
    std::string timeout;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Ends parsing at once, as for fias; earlier bad arguments have already failed.
        if (arg == "--help" || arg == "-h") {
            options.command = "help";
            return options;
        }
        if (arg == "--copy") {
            copy = true;
        } else if (arg == "--timeout" || valued.count(arg)) {
            if (i + 1 == args.size()) {
                problem = arg + " needs a value";
                return std::nullopt;
            }
            (arg == "--timeout" ? timeout : *valued.at(arg)) = args[++i];
        } else if (options.command.empty() && arg == "fias") {
            problem = "fias comes first: doorlock-client fias COMMAND [options]";
            return std::nullopt;
        } else if (options.command.empty()) {
            options.command = arg;
        } else if (options.command == "send" && options.file.empty()) {
            options.file = arg;
        } else {
            problem = "unexpected argument: " + arg;
            return std::nullopt;
        }
    }
    if (!timeout.empty()) {
        // std::stoi throws invalid_argument when the text starts with no number and out_of_range
        // beyond int; both end as bad usage.
        try {
            options.timeoutSeconds = std::stoi(timeout);
        } catch (const std::exception&) {
            problem = "--timeout takes a whole number of seconds";
            return std::nullopt;
        }
    }
    // Room check and stay defaults apply to issue only; issue options given with another command
    // are read but have no effect.
    if (options.command == "issue") {
        if (options.issue.room.empty()) {
            problem = "issue needs --room";
            return std::nullopt;
        }
        // Text before the first blank becomes the date and the rest the time; with no blank the
        // whole text is the date and the time is empty.
        const auto split = [](const std::string& text, std::string& date, std::string& time) {
            const size_t blank = text.find(' ');
            date = text.substr(0, blank);
            time = blank == std::string::npos ? "" : text.substr(blank + 1);
        };
        // By default the stay runs from now until noon tomorrow.
        const TDateTime now = SystemClock().Now();
        // now + 1 is a day later; hour, minute, second and millisecond are then set so the default
        // checkout is noon of that day.
        DateTimeParts noonTomorrow = DecodeDateTime(now + 1);
        noonTomorrow.hour = 12;
        noonTomorrow.minute = noonTomorrow.second = noonTomorrow.millisecond = 0;
        split(checkIn.empty() ? FormatDateTime(now) : checkIn, options.issue.checkInDate,
              options.issue.checkInTime);
        split(checkOut.empty() ? FormatDateTime(EncodeDateTime(noonTomorrow)) : checkOut,
              options.issue.checkOutDate, options.issue.checkOutTime);
        options.issue.copy = copy;
    } else if (options.command == "send" && options.file.empty()) {
        problem = "send needs a file name or -";
        return std::nullopt;
    } else if (options.command != "read" && options.command != "erase" &&
               options.command != "send") {
        problem =
            options.command.empty() ? "no command given" : "unknown command: " + options.command;
        return std::nullopt;
    }
    return options;
}

// Builds the request text for the command; send falls through to reading a file or standard input.
std::optional<std::string> RequestText(const Options& options, std::string& problem) {
    if (options.command == "issue") {
        return IssueCardRequest(options.issue);
    }
    if (options.command == "read") {
        return ReadCardRequest();
    }
    if (options.command == "erase") {
        return EraseCardRequest();
    }
    // Only send reaches this point, because ParseArguments admits no other command.
    std::ifstream file;
    std::istream* in = &std::cin;
    if (options.file != "-") {
        file.open(options.file, std::ios::binary);
        if (!file) {
            problem = "cannot read " + options.file;
            return std::nullopt;
        }
        in = &file;
    }
    // Reads to end of input in binary mode, so the bytes go out unchanged; an empty file still
    // goes out as a lone NUL.
    return std::string(std::istreambuf_iterator<char>(*in), {});
}

// Sends the request and its NUL; the reply is everything up to the NUL or the end of the stream.
// Empty when nothing came back; the reason goes to `problem`.
std::optional<std::string> Exchange(const Options& options, const std::string& request,
                                    std::string& problem) {
    using asio::ip::tcp;
    // Connect, write and read are chained callbacks on one io_context; they capture these locals
    // by reference, which outlive them because run_for returns before this function does.
    asio::io_context io;
    tcp::socket socket(io);
    // The NUL ends the request frame for the server.
    std::string frame = request + '\0';
    std::string reply;
    std::optional<std::string> result;

    tcp::resolver resolver(io);
    asio::error_code error;
    // Resolved synchronously, so the timeout below does not cover name resolution.
    const auto endpoints = resolver.resolve(options.host, options.port, error);
    if (error) {
        problem = "cannot resolve " + options.host + ": " + error.message();
        return std::nullopt;
    }
    asio::async_connect(
        socket, endpoints, [&](const asio::error_code& connectError, const tcp::endpoint&) {
            if (connectError) {
                problem = "cannot connect to " + options.host + ":" + options.port + ": " +
                          connectError.message();
                // A failed step returns without starting the next, so the io_context runs out of
                // work and stops with problem set and result empty.
                return;
            }
            asio::async_write(
                socket, asio::buffer(frame), [&](const asio::error_code& writeError, size_t) {
                    if (writeError) {
                        problem = "sending failed: " + writeError.message();
                        return;
                    }
                    // async_read into a dynamic buffer keeps reading until an error, so the reply
                    // is seen only once the server closes the connection.
                    asio::async_read(
                        socket, asio::dynamic_buffer(reply),
                        [&](const asio::error_code& readError, size_t) {
                            // End of stream is how a complete reply arrives, so eof is not an
                            // error here.
                            if (readError && readError != asio::error::eof) {
                                problem = "reading the reply failed: " + readError.message();
                                return;
                            }
                            // Bytes after the first NUL are dropped.
                            const size_t end = reply.find('\0');
                            if (end == std::string::npos) {
                                problem = reply.empty()
                                              ? "the server closed the connection without a reply"
                                              : "the reply ended without its NUL";
                                return;
                            }
                            result = reply.substr(0, end);
                        });
                });
        });
    // The timeout covers connect, write and read together. With no work left the io_context counts
    // as stopped; a server that never answers keeps it waiting, so with --timeout 30 this returns
    // after 30 seconds with stopped() false.
    io.run_for(std::chrono::seconds(options.timeoutSeconds));
    if (!io.stopped()) {
        problem = "no reply within " + std::to_string(options.timeoutSeconds) + " seconds";
        return std::nullopt;
    }
    // Empty with problem set when a callback failed.
    return result;
}

// Runs a fias call: parse the arguments, build the key record, carry it over the link, then print
// the answer and map its AS to the exit status.
int RunFias(const std::vector<std::string>& args) {
    std::string problem;
    const auto call = ParseFiasArguments(args, problem);
    if (!call) {
        // Bad usage shows the reason, then the whole usage text.
        std::cerr << "doorlock-client: " << problem << "\n\n" << kUsageText;
        return kUsage;
    }
    if (call->help) {
        std::cout << kUsageText;
        return 0;
    }
    // DA and TI come from the time before the link opens; the link records take their own time
    // when sent.
    const TFiasRecord request = FiasKeyRequest(call->command, call->fields, SystemClock().Now());
    const auto answer =
        ExchangeFiasRecord(call->link, request, call->verbose ? &std::cerr : nullptr, problem);
    if (!answer) {
        std::cerr << "doorlock-client: " << problem << std::endl;
        return kNoReply;
    }
    std::cout << FiasRecordText(*answer) << std::endl;
    // Any AS other than exactly "OK" gives 1.
    return answer->Value("AS") == "OK" ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The program name is dropped, so args holds only what the user typed.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args.front() == "fias") {
        // "fias" counts only as the first argument; the rest goes on without it.
        return RunFias(std::vector<std::string>(args.begin() + 1, args.end()));
    }
    std::string problem;
    const auto options = ParseArguments(args, problem);
    if (!options) {
        std::cerr << "doorlock-client: " << problem << "\n\n" << kUsageText;
        return kUsage;
    }
    if (options->command == "help") {
        std::cout << kUsageText;
        return 0;
    }
    // A send file that cannot be read is reported as bad usage (64), not as no reply.
    const auto request = RequestText(*options, problem);
    if (!request) {
        std::cerr << "doorlock-client: " << problem << std::endl;
        return kUsage;
    }
    const auto reply = Exchange(*options, *request, problem);
    if (!reply) {
        std::cerr << "doorlock-client: " << problem << std::endl;
        return kNoReply;
    }
    // The reply is printed as received, without its NUL.
    std::cout << *reply << std::endl;
    // An unparseable reply or one lacking ResultCode gives an empty code, hence 1.
    return ResultCodeOf(*reply) == "200" ? 0 : 1;
}
