/*
 * Implements the headless service's administrator tools: a check of a data directory's settings
 * and record store that changes no file, and setting the administrator password from standard
 * input. HiddenEntry turns terminal echo off for its lifetime. ReadEntry reads one line and
 * prompts on standard error only when input is a terminal. SetPasswordFromInput scopes both around
 * its two reads.
 */
#include "service/ServiceTools.h"

#include "admin/AdminPassword.h"
#include "doorlock/RecordEngine.h"
#include "host/SettingsCheck.h"
#include "host/settings/FiasOption.h"
#include "host/settings/Option.h"
#include "host/settings/ProfileFile.h"
#include "host/settings/StoreOption.h"
#include "host/settings/SysOption.h"
#include "host/text/TextTrim.h"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <optional>

namespace {

// Echo off on the terminal while a password is typed; back on however the reading ends.
class HiddenEntry {
public:
    // When standard input is not a terminal or its settings cannot be read, nothing is changed and
    // hidden_ stays false, so the destructor restores nothing.
    HiddenEntry() : terminal_(isatty(STDIN_FILENO) == 1) {
        if (terminal_ && tcgetattr(STDIN_FILENO, &saved_) == 0) {
            termios quiet = saved_;
            // Only ECHO is cleared; canonical mode stays, so getline still gets a whole line ended
            // by Enter. TCSAFLUSH also drops any input typed before the prompt.
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            hidden_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
    }
    ~HiddenEntry() {
        if (hidden_) {
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
        }
    }
    HiddenEntry(const HiddenEntry&) = delete;
    HiddenEntry& operator=(const HiddenEntry&) = delete;

    bool Terminal() const { return terminal_; }

private:
    bool terminal_;
    bool hidden_ = false;
    termios saved_{};
};

// Returns nothing on end of input or a read error; an empty line gives an empty string, not
// nothing.
std::optional<std::string> ReadEntry(std::istream& in, std::ostream& err, const HiddenEntry& entry,
                                     const char* prompt) {
    if (entry.Terminal()) {
        err << prompt << std::flush;
    }
    std::string line;
    const bool read = static_cast<bool>(std::getline(in, line));
    if (entry.Terminal()) {
        err << std::endl;  // the Enter that was not echoed
    }
    if (!read) {
        return std::nullopt;
    }
    return line;
}

}  // namespace

int CheckDataDirectory(const std::string& dataDirectory, std::ostream& out) {
    if (!std::filesystem::is_directory(dataDirectory)) {
        out << dataDirectory << ": no such directory" << std::endl;
        return 1;
    }
    const std::string settingsFile = dataDirectory + "Option.ini";
    bool wellSet = true;
    // A missing Option.ini is reported but does not make the status 1; only a settings finding or
    // a store problem does.
    if (!std::filesystem::exists(settingsFile)) {
        out << settingsFile << ": not there; every setting has its default" << std::endl;
    }
    for (const std::string& finding : CheckSettings(settingsFile)) {
        out << finding << std::endl;
        wellSet = false;
    }
    // Each settings object loads the same file, so the lines in force show what the service would
    // take, defaults included.
    TOption option(settingsFile);
    option.Load();
    TSysOption sysOption(settingsFile);
    sysOption.Load();
    TFiasOption fias(settingsFile);
    fias.Load();
    TStoreOption storeOption(settingsFile);
    storeOption.Load();
    out << "\nSettings in force:" << std::endl;
    for (const std::string& line : SettingsInForce(option, sysOption, fias, storeOption)) {
        out << "  " << line << std::endl;
    }
    out << "\nRecord store: ";
    if (const auto problem = CheckRecordStore(storeOption, dataDirectory)) {
        out << *problem << std::endl;
        wellSet = false;
    } else {
        out << RecordStoreName(storeOption, dataDirectory) << ": ready" << std::endl;
    }
    return wellSet ? 0 : 1;
}

int SetPasswordFromInput(const std::string& dataDirectory, std::istream& in, std::ostream& err) {
    struct stat directory {};
    // stat is used because the owner and group it yields are given back to the settings file
    // below.
    if (stat(dataDirectory.c_str(), &directory) != 0 || !S_ISDIR(directory.st_mode)) {
        err << dataDirectory << ": no such directory" << std::endl;
        return 1;
    }
    std::optional<std::string> entry;
    std::optional<std::string> confirmation;
    {
        const HiddenEntry hidden;
        entry = ReadEntry(in, err, hidden, "New administrator password: ");
        if (entry) {
            confirmation = ReadEntry(in, err, hidden, "The same again: ");
        }
    }
    // The second line is read only after the first, so a confirmation always comes with an entry.
    if (!confirmation) {
        err << "The password is needed twice (two lines); it is unchanged." << std::endl;
        return 1;
    }
    // An entry of only blanks or control characters, such as a lone tab, is refused before the two
    // entries are compared.
    if (TrimBlanksAndControls(*entry).empty()) {
        err << "An empty password is not set; it is unchanged." << std::endl;
        return 1;
    }
    const std::optional<std::string> stored = HashPasswordChange(*entry, *confirmation);
    if (!stored) {
        err << "The two entries differ; the password is unchanged." << std::endl;
        return 1;
    }
    const std::string settingsFile = dataDirectory + "Option.ini";
    ProfileFile(settingsFile).WriteString(TSysOption::kSection, "Password", *stored);
    // When run as root, the write may leave the file owned by root; it goes back to the
    // directory's owner so the service can read it. A failed chown returns 1 after the password
    // has been written.
    if (geteuid() == 0 && chown(settingsFile.c_str(), directory.st_uid, directory.st_gid) != 0) {
        err << settingsFile << ": could not give the file back to the directory's owner"
            << std::endl;
        return 1;
    }
    err << "The administrator password is set in " << settingsFile
        << "; a running service takes it at its next start." << std::endl;
    return 0;
}
