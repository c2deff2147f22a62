// doorlock-journal: writes the journal of issued cards in a record store as CSV, newest first:
// the rows its options let through, the same rows the desktop program's journal view shows. It
// opens the store read-only and links no encoder code.
// Exit status: 0 when every row was written, 1 when the store could not be read or the output not
// written, 64 for bad usage.

#include "doorlock/JournalCsv.h"
#include "doorlock/JournalQuery.h"
#include "host/files/ProgramDirectory.h"
#include "host/settings/StoreOption.h"

#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// kFailure and kUsage are the exit statuses promised in the usage text.
constexpr const char* kProgram = "doorlock-journal";
constexpr int kFailure = 1;
constexpr int kUsage = 64;

const char* const kUsageText =
    R"(Usage: doorlock-journal [--dir DIR] [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--room TEXT]
         [--guest TEXT] [--new | --copy] [--output FILE] [--help] [--version]

Writes the journal of issued cards in DIR/Client.db, or in the PostgreSQL store that
DIR/Option.ini names in [Store], as CSV, newest first: the rows the options
let through, the same rows the journal window shows. UTF-8 with a byte-order mark, CR LF line
ends, date-times as YYYY-MM-DD HH:MM:SS; a text that a spreadsheet would take for a formula (one
beginning with = + - @) gets a ' before it. The store is only read: the server may go on writing,
and the rows are those it held when the export began.

  --dir DIR          the data directory holding Client.db and Option.ini (default: the
                     program's directory)
  --from YYYY-MM-DD  only cards issued on that day or later
  --to YYYY-MM-DD    only cards issued on that day or earlier
  --room TEXT        only rooms whose number contains TEXT
  --guest TEXT       only guests whose name contains TEXT (ASCII letters in either case)
  --new              only new cards
  --copy             only duplicates
  --output FILE      write to FILE, replacing it, instead of standard output
  --help             show this text
  --version          show the program's version

Exit status: 0 when every row was written, 1 when the store could not be read or the output not
written, 64 for bad usage.
)";

// Every field starts empty, unset or false; ParseArguments fills only what the arguments name.
struct Options {
    std::string directory;  // empty: the program's
    std::optional<std::string> output;
    TJournalFilter filter;
    bool help = false;
    bool version = false;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Returns the parsed day. Text ParseDay rejects, such as "2024-13-01" if it checks months, becomes
// a UsageError naming the option and echoing the text.
std::chrono::year_month_day DayOption(const char* option, const std::string& text) {
    if (const auto day = ParseDay(text)) {
        return *day;
    }
    throw UsageError(std::string(option) + " takes a day as YYYY-MM-DD, not '" + text + "'");
}

// Reads "--option VALUE" and "--option=VALUE" alike; throws UsageError for anything it does not
// take.
Options ParseArguments(const std::vector<std::string>& args) {
    // Each valued option is collected into its own optional first. That lets a repeated option
    // simply overwrite the earlier value, the last one winning, and lets the checks below tell
    // "not given" from "given empty".
    std::optional<std::string> directory, from, to, room, guest, output;
    const std::map<std::string, std::optional<std::string>*> valued = {
        {"--dir", &directory}, {"--from", &from},   {"--to", &to},
        {"--room", &room},     {"--guest", &guest}, {"--output", &output},
    };
    Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        const size_t equals = name.find('=');
        // Only arguments starting with "--" are split at their first '='. So "--room=A=B" gives
        // the value "A=B", while "-h=x" stays whole and is rejected as unknown.
        if (name.starts_with("--") && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        if (const auto option = valued.find(name); option != valued.end()) {
            // A valued option as the last argument with no '=' has nothing to take. Otherwise the
            // next argument is consumed as its value, even if it begins with "--".
            if (!value && i + 1 == args.size()) {
                throw UsageError(name + " needs a value");
            }
            *option->second = value ? *value : args[++i];
        } else if (value) {
            throw UsageError(name + " takes no value");
        } else if (name == "--new" || name == "--copy") {
            const auto kind = name == "--new" ? TJournalKind::NewCards : TJournalKind::Copies;
            // Repeating --new, or repeating --copy, is accepted. Only mixing the two is refused.
            if (options.filter.kind != TJournalKind::Any && options.filter.kind != kind) {
                throw UsageError("--new and --copy exclude each other");
            }
            options.filter.kind = kind;
        } else if (name == "--help" || name == "-h") {
            options.help = true;
        } else if (name == "--version") {
            options.version = true;
        } else {
            throw UsageError("unknown argument: " + name);
        }
    }
    // An empty value, as from "--dir=", is refused here because an empty directory would silently
    // mean the program's own directory.
    if (directory && directory->empty()) {
        throw UsageError("--dir needs a directory");
    }
    if (output && output->empty()) {
        throw UsageError("--output needs a file name");
    }
    options.directory = directory.value_or("");
    options.output = output;
    // Empty room or guest text is stored as given; what an empty filter lets through is left to
    // the journal query.
    options.filter.room = room.value_or("");
    options.filter.guest = guest.value_or("");
    if (from) {
        options.filter.from = DayOption("--from", *from);
    }
    if (to) {
        options.filter.to = DayOption("--to", *to);
    }
    // Both days are already parsed, so they are compared as dates; an equal --from and --to
    // selects that single day.
    if (from && to && options.filter.from > options.filter.to) {
        throw UsageError("--from " + *from + " is after --to " + *to);
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    // Unsyncing makes std::cout buffer independently of C stdio; nothing in this program writes
    // through printf.
    std::ios::sync_with_stdio(false);  // tens of thousands of lines go through std::cout
    Options options;
    try {
        options = ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& error) {
        std::cerr << kProgram << ": " << error.what() << "\n\n" << kUsageText;
        return kUsage;
    }
    // Help is checked before version, so given both, only the usage text is printed.
    if (options.help) {
        std::cout << kUsageText;
        return 0;
    }
    if (options.version) {
        std::cout << kProgram << " " << DOORLOCK_VERSION << std::endl;
        return 0;
    }
    try {
        std::string directory = options.directory.empty() ? ProgramDirectory() : options.directory;
        // Paths below are built by plain concatenation, so the directory must end in '/'.
        if (directory.back() != '/') {
            directory += '/';
        }
        // The store settings come from Option.ini in the data directory; OpenJournalQuery uses
        // them and the directory to open either Client.db or the configured PostgreSQL store.
        TStoreOption store(directory + "Option.ini");
        store.Load();
        const std::unique_ptr<TJournalQuery> query = OpenJournalQuery(store, directory);
        if (options.output) {
            WriteJournalCsvFile(*query, options.filter, *options.output);
        } else {
            WriteJournalCsv(*query, options.filter, std::cout, "standard output");
        }
        return 0;
    } catch (const std::exception& error) {
        std::cerr << kProgram << ": " << error.what() << std::endl;
        return kFailure;
    }
}
