// locksim: looks at and steers the simulated encoder beside it.

#include "SimState.h"

#include "host/text/CodePage.h"

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Exit codes used with this text: 64 for a bad or missing command, 0 for an explicit help request,
// 1 when an operation throws.
const char* const kUsage = R"(Usage: locksim [--dir DIR] COMMAND

Looks at and steers the simulated key-card encoder (EncoderSim.ini and EncoderSim.log in the
program's directory, or in DIR, or in $ENCODERSIM_DIR).

Commands:
  show                    the encoder's state and the card on it
  place                   place a blank card on the encoder
  remove                  take the card away (the encoder then has no card)
  fault FUNCTION CODE     make FUNCTION answer CODE (eight hexadecimal digits) until cleared
  clear FUNCTION          clear the fault of FUNCTION
  delay MS                every card operation takes MS milliseconds (0: none)
  journal                 the calls made so far, one per line, texts decoded
  --help                  this text

Functions: StartSession_v2 EndSession EraseKeyCard NewKey DupKey ReadKeyCard
)";

// Validates the function name for fault and clear, and sets the order in which show lists faults.
const char* const kFunctions[] = {"StartSession_v2", "EndSession", "EraseKeyCard",
                                  "NewKey",          "DupKey",     "ReadKeyCard"};

// Always returns at least one field, and a trailing tab gives an empty last field: a<TAB>b<TAB>
// gives a, b and an empty string.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
        fields.push_back(line.substr(start, tab - start));
    }
    fields.push_back(line.substr(start));
    return fields;
}

// Hexadecimal text bytes back to readable text; other fields as they are.
std::string Readable(const std::string& field, bool isText) {
    // Reverses Call::Text: each pair of hex digits becomes one byte, and an odd trailing digit is
    // dropped. The GBK bytes are then shown as quoted UTF-8.
    if (!isText || field == "NULL") {
        return field;
    }
    std::string bytes;
    for (size_t i = 0; i + 1 < field.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(field.substr(i, 2), nullptr, 16));
    }
    return "\"" + GbkToUtf8(bytes) + "\"";
}

void PrintJournal(const std::string& dir) {
    std::ifstream journal(SimJournalPath(dir));
    std::string line;
    while (std::getline(journal, line)) {
        const auto fields = Split(line);
        // front() always exists because Split never returns an empty list. An empty journal line
        // prints as "() = ".
        const std::string& function = fields.front();
        const bool writes = function == "NewKey" || function == "DupKey";
        std::cout << function << '(';
        // Fields 1 to size-2 are the arguments, and the last field is the result code printed
        // after "=".
        for (size_t i = 1; i + 1 < fields.size(); ++i) {
            // StartSession_v2 has text in fields 3 and 4 (server, user). NewKey and DupKey have
            // text in fields 2 to 5 (room, gate, times, guest) after the port in field 1. All
            // other fields are numbers.
            const bool isText =
                (function == "StartSession_v2" && i >= 3) || (writes && i >= 2 && i <= 5);
            std::cout << (i > 1 ? ", " : "") << Readable(fields[i], isText);
        }
        std::cout << ") = " << fields.back() << '\n';
    }
}

void Show(const std::string& dir) {
    const ProfileSnapshot state = SimStateFile(dir).Snapshot();
    // The default 1001 matches kFirstCardNo, the number the library uses when the key is absent.
    std::cout << "card: " << CardState(state) << '\n'
              << "next card number: " << state.ReadString(kEncoderSection, "NextCardNo", "1001")
              << '\n'
              << "delay per card operation: " << CardDelay(state).count() << " ms\n";
    if (CardState(state) == "written") {
        for (const char* key : {"CardNo", "Room", "CommonGate", "Times", "Guest", "Copy"}) {
            std::cout << "  " << key << ": " << state.ReadString(kCardSection, key, "") << '\n';
        }
    }
    for (const char* function : kFunctions) {
        if (const auto fault = FaultOf(state, function)) {
            char code[9];
            std::snprintf(code, sizeof code, "%08X", *fault);
            std::cout << "fault: " << function << " answers " << code << '\n';
        }
    }
}

bool KnownFunction(const std::string& name) {
    for (const char* function : kFunctions) {
        if (name == function) {
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string dir;
    // --dir is recognised only as the first argument. A trailing slash is added so the paths can
    // be concatenated.
    if (args.size() >= 2 && args[0] == "--dir") {
        dir = args[1].back() == '/' ? args[1] : args[1] + '/';
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::cout << kUsage;
        // No command prints the usage and exits 64; an explicit --help or -h exits 0.
        return args.empty() ? 64 : 0;
    }
    try {
        if (dir.empty()) {
            dir = SimDirectory();
        }
        const std::string& command = args[0];
        // The lock is held for the whole command, so an edit never interleaves with a library call
        // working on the same state.
        SimLock lock(dir);
        ProfileFile state = SimStateFile(dir);
        if (command == "show" && args.size() == 1) {
            Show(dir);
        } else if (command == "journal" && args.size() == 1) {
            PrintJournal(dir);
        } else if (command == "place" && args.size() == 1) {
            // Marks the card blank and removes every Card key, because nullopt deletes the key.
            state.Edit(kEncoderSection, {{"Card", std::string("blank")}});
            state.Edit(kCardSection, {{"CardNo", std::nullopt},
                                      {"Room", std::nullopt},
                                      {"CommonGate", std::nullopt},
                                      {"Times", std::nullopt},
                                      {"Guest", std::nullopt},
                                      {"Copy", std::nullopt}});
        } else if (command == "remove" && args.size() == 1) {
            // Leaves the Card section as it was. Show prints it only for a written card, and card
            // functions now return kLockNoCard.
            state.Edit(kEncoderSection, {{"Card", std::string("none")}});
        } else if (command == "fault" && args.size() == 3 && KnownFunction(args[1]) &&
                   args[2].size() == 8 &&
                   args[2].find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
            // The code must be exactly eight hex digits so that FaultOf accepts it. It is stored
            // with its letter case as typed.
            state.Edit(kFaultsSection, {{args[1], args[2]}});
        } else if (command == "delay" && args.size() == 2 && !args[1].empty() &&
                   args[1].size() <= 7 &&
                   args[1].find_first_not_of("0123456789") == std::string::npos) {
            // At most seven digits keeps stoi from overflowing, and leading zeros are normalised:
            // 0050 is stored as 50.
            state.Edit(kEncoderSection, {{"DelayMs", std::to_string(std::stoi(args[1]))}});
        } else if (command == "clear" && args.size() == 2 && KnownFunction(args[1])) {
            state.Edit(kFaultsSection, {{args[1], std::nullopt}});
        } else {
            // An unknown command or a wrong argument count prints the usage on stderr and exits
            // 64.
            std::cerr << "locksim: bad command\n\n" << kUsage;
            return 64;
        }
    } catch (const std::exception& error) {
        // Exceptions, such as a failed state rewrite in Edit, are reported and give exit code 1.
        std::cerr << "locksim: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
