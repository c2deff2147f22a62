/*
 * Gives the encoder library and locksim shared access to the simulated encoder's state folder. It
 * locates the folder, serialises access with an exclusive flock on EncoderSim.lock, and reads the
 * card state, per-operation delay and injected fault codes from a profile snapshot. It also
 * appends journal lines. Callers construct a SimLock first and then read or edit the state file
 * and journal while it is held. Taking the lock also removes rewrite temporaries older than ten
 * seconds.
 */
#include "SimState.h"

#include "host/files/FileIo.h"
#include "host/files/ProgramDirectory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

std::string SimDirectory() {
    // A set, non-empty ENCODERSIM_DIR wins over the program directory and gets a trailing slash:
    // /tmp/x becomes /tmp/x/.
    if (const char* dir = std::getenv("ENCODERSIM_DIR"); dir && *dir) {
        std::string path(dir);
        return path.back() == '/' ? path : path + '/';
    }
    return ProgramDirectory();
}

namespace {

// A rewrite of the state file goes through "EncoderSim.ini.XXXXXX"; one a killed process left
// behind is older than any rewrite takes, and goes.
void RemoveLeftOverTemporaryFiles(const std::string& directory) {
    constexpr auto kOlderThan = std::chrono::seconds(10);
    const std::string prefix = "EncoderSim.ini.";
    std::error_code error;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        const std::string name = entry.path().filename().string();
        // Only names with exactly six characters after the prefix match the XXXXXX pattern.
        // Filesystem errors go into error and are ignored, so an unreadable entry or folder is
        // just skipped.
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix) &&
            entry.is_regular_file(error) && now - entry.last_write_time(error) > kOlderThan) {
            std::filesystem::remove(entry.path(), error);
        }
    }
}

}  // namespace

SimLock::SimLock(const std::string& directory) {
    // The lock file is created if missing. If open fails, fd_ stays negative and the caller
    // carries on without the lock.
    fd_ = open((directory + "EncoderSim.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ >= 0) {
        // Retries only when interrupted by a signal. Any other flock error gives up and goes on.
        while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
        // The cleanup runs while the lock is held, and only files older than ten seconds are
        // removed.
        RemoveLeftOverTemporaryFiles(directory);
    }
}

SimLock::~SimLock() {
    if (fd_ >= 0) {
        close(fd_);  // releases the lock
    }
}

std::string CardState(const ProfileSnapshot& state) {
    return state.ReadString(kEncoderSection, "Card", "blank");
}

std::chrono::milliseconds CardDelay(const ProfileSnapshot& state) {
    // A negative value is treated as no delay.
    const int32_t delay = state.ReadInteger(kEncoderSection, "DelayMs", 0);
    return std::chrono::milliseconds(delay > 0 ? delay : 0);
}

std::optional<uint32_t> FaultOf(const ProfileSnapshot& state, const std::string& function) {
    const auto value = state.ReadValue(kFaultsSection, function);
    if (!value || value->empty()) {
        return std::nullopt;
    }
    try {
        size_t used = 0;
        // Parsed as base 16, and the whole value must be consumed and fit in 32 bits. For example,
        // 0000FFFF gives 0xFFFF, while 12G or an empty value gives no fault.
        const unsigned long code = std::stoul(*value, &used, 16);
        if (used == value->size() && code <= 0xFFFFFFFFul) {
            return static_cast<uint32_t>(code);
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

void AppendJournal(const std::string& directory, const std::string& line) {
    // O_APPEND puts each line at the current end of the file. If open fails, the line is dropped
    // without an error.
    const int fd =
        open(SimJournalPath(directory).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        WriteAll(fd, line + "\n");
        close(fd);
    }
}
