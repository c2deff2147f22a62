/*
 * Reads the programs' arguments into a TCommandLine and answers the ones that end the program at
 * once. ParseCommandLine walks argv once, taking the data directory and at most one action.
 * AnswerCommandLine wraps it: a TUsageError becomes a message with the usage text and status 64,
 * and it answers --help and --version itself. The headless kind adds --check and --set-password to
 * both the parser and UsageText.
 */
#include "service/CommandLine.h"

#include <ostream>
#include <string_view>

namespace {

constexpr std::string_view kDirOption = "--dir";

void SetAction(TCommandLine& line, TCommandLine::Action action, std::string_view argument) {
    // Any second action throws, even a repeat such as "--help --help"; --dir is not an action and
    // may appear alongside any of them.
    if (line.action != TCommandLine::Action::Run) {
        throw TUsageError("only one of --help, --version, --check, --set-password at a time: " +
                          std::string(argument));
    }
    line.action = action;
}

std::string WithTrailingSlash(std::string directory) {
    if (directory.empty()) {
        throw TUsageError("--dir needs a directory");
    }
    // For example, "/var/lock" becomes "/var/lock/", and "/var/lock/" stays as it is.
    if (directory.back() != '/') {
        directory += '/';
    }
    return directory;
}

}  // namespace

TCommandLine ParseCommandLine(int argc, const char* const* argv, TProgramKind kind) {
    TCommandLine line;
    const bool headless = kind == TProgramKind::Headless;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // A later --dir replaces an earlier one.
        if (argument == kDirOption) {
            if (i + 1 == argc) {
                throw TUsageError("--dir needs a directory");
            }
            // The next argument is taken whatever it is, so "--dir --help" makes "--help/" the
            // directory.
            line.dataDirectory = WithTrailingSlash(argv[++i]);
        } else if (argument.starts_with("--dir=")) {
            // Skips the six characters of "--dir=": "--dir=/data" gives "/data/", and "--dir="
            // alone throws because the rest is empty.
            line.dataDirectory =
                WithTrailingSlash(std::string(argument.substr(kDirOption.size() + 1)));
        } else if (argument == "--help" || argument == "-h") {
            SetAction(line, TCommandLine::Action::Help, argument);
        } else if (argument == "--version") {
            SetAction(line, TCommandLine::Action::Version, argument);
        } else if (headless && argument == "--check") {
            SetAction(line, TCommandLine::Action::Check, argument);
        } else if (headless && argument == "--set-password") {
            SetAction(line, TCommandLine::Action::SetPassword, argument);
        } else {
            throw TUsageError("unknown argument: " + std::string(argument));
        }
    }
    // With no action argument, the action stays Run.
    return line;
}

std::string UsageText(const std::string& program, TProgramKind kind) {
    std::string text = "Usage: " + program + " [--dir DIR] [--help | --version";
    if (kind == TProgramKind::Headless) {
        text += " | --check | --set-password";
    }
    text += "]\n\n";
    text +=
        kind == TProgramKind::Headless
            ? "The door-lock interface service without a window: serves the PMS until SIGTERM or\n"
              "SIGINT.\n\n"
            : "The door-lock interface service with its administrator window.\n\n";
    text +=
        "  --dir DIR       keep Option.ini, Install.ini, the daily log and Client.db in DIR\n"
        "                  (default: the program's directory)\n";
    if (kind == TProgramKind::Headless) {
        text +=
            "  --check         check the settings and the record store, print what is wrong and\n"
            "                  the settings in force; start nothing. Exit 0 when all is well, 1\n"
            "                  otherwise\n"
            "  --set-password  set the administrator password from standard input (asked twice on\n"
            "                  a terminal; two lines, password and confirmation, when piped)\n";
    }
    text +=
        "  --help          show this text\n"
        "  --version       show the program's version\n";
    return text;
}

std::string VersionText(const std::string& program) {
    return program + " " + DOORLOCK_VERSION;
}

std::optional<int> AnswerCommandLine(int argc, const char* const* argv, TProgramKind kind,
                                     const std::string& program, TCommandLine& line,
                                     std::ostream& out, std::ostream& err) {
    // The sysexits value for a usage error.
    constexpr int kUsageStatus = 64;
    try {
        line = ParseCommandLine(argc, argv, kind);
    } catch (const TUsageError& error) {
        err << program << ": " << error.what() << "\n\n" << UsageText(program, kind);
        return kUsageStatus;
    }
    switch (line.action) {
        case TCommandLine::Action::Help:
            out << UsageText(program, kind);
            return 0;
        case TCommandLine::Action::Version:
            out << VersionText(program) << std::endl;
            return 0;
        // Run, Check and SetPassword are left to the caller, which then reads line.
        default:
            return std::nullopt;
    }
}
