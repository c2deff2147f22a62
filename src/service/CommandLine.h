#pragma once

#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>

// The arguments of the service's programs.
struct TCommandLine {
    enum class Action { Run, Help, Version, Check, SetPassword };

    Action action = Action::Run;
    // Where Option.ini, Install.ini, the log and Client.db are kept, with a trailing '/'; empty:
    // the program's directory.
    std::string dataDirectory;
};

// An argument the program does not take; what() names it.
class TUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Which arguments a program takes: --dir, --help and --version always; --check and
// --set-password only for the headless service.
enum class TProgramKind { Headless, Desktop };

// Reads "--dir DIR" (or "--dir=DIR"), "--help", "--version", and for the headless service
// "--check" and "--set-password". Throws TUsageError for anything else, a missing DIR or two
// actions at once.
TCommandLine ParseCommandLine(int argc, const char* const* argv, TProgramKind kind);

// The usage text, ending with a line break.
std::string UsageText(const std::string& program, TProgramKind kind);

// The version line: program name and version.
std::string VersionText(const std::string& program);

// What both programs do with their arguments first: reads them into line; for arguments they do
// not take prints the reason and the usage on err and gives 64, for --help or --version prints
// the answer on out and gives 0. Nothing when the program goes on.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv, TProgramKind kind,
                                     const std::string& program, TCommandLine& line,
                                     std::ostream& out, std::ostream& err);
