#pragma once

#include "host/settings/ProfileFile.h"

#include <chrono>
#include <optional>
#include <string>

// The simulated encoder's state: "EncoderSim.ini" (a profile file in GBK) and the call journal
// "EncoderSim.log", in the directory of the running executable, or in $ENCODERSIM_DIR when set.

inline constexpr const char* kEncoderSection = "Encoder";
inline constexpr const char* kCardSection = "Card";
inline constexpr const char* kFaultsSection = "Faults";
inline constexpr uint64_t kFirstCardNo = 1001;

// Folder of the state files, with a trailing '/'.
std::string SimDirectory();

// Holds an exclusive flock on the folder's lock file while one call reads and writes the state,
// so the server and locksim can touch it at the same time.
class SimLock {
public:
    explicit SimLock(const std::string& directory);
    ~SimLock();
    SimLock(const SimLock&) = delete;
    SimLock& operator=(const SimLock&) = delete;

private:
    int fd_ = -1;
};

inline ProfileFile SimStateFile(const std::string& directory) {
    return ProfileFile(directory + "EncoderSim.ini");
}

inline std::string SimJournalPath(const std::string& directory) {
    return directory + "EncoderSim.log";
}

// "none", "blank" or "written"; absent file or key: "blank".
std::string CardState(const ProfileSnapshot& state);

// How long each card operation takes: [Encoder] DelayMs; absent or not a number: none.
std::chrono::milliseconds CardDelay(const ProfileSnapshot& state);

// The fault code set for a function, if any (eight hexadecimal digits).
std::optional<uint32_t> FaultOf(const ProfileSnapshot& state, const std::string& function);

// Appends one line, LF-terminated, to the journal; failures are dropped.
void AppendJournal(const std::string& directory, const std::string& line);
