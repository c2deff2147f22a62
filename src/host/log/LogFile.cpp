#include "host/log/LogFile.h"

#include "host/files/FileIo.h"
#include "host/text/CodePage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long a moved or deleted log file may still receive lines before the name is looked up again.
constexpr auto kNameCheckInterval = std::chrono::seconds(1);

}  // namespace

TLogFile::TLogFile(std::string fileName, const TClock& clock)
    : fileName_(std::move(fileName)), clock_(clock) {}

TLogFile::TLogFile(DailyFiles, std::string directory, const TClock& clock)
    : directory_(std::move(directory)), clock_(clock) {}

TLogFile::~TLogFile() {
    CloseFile();
}

std::string TLogFile::FileNameFor(const std::string& directory, TDateTime day) {
    return directory + FormatDateStamp(day) + ".LOG";
}

void TLogFile::WriteLog(std::string_view text) {
    std::lock_guard lock(mutex_);
    const TDateTime now = clock_.Now();
    const std::string line = Utf8ToGbk(FormatDateTime(now) + " " + std::string(text)) + "\r\n";
    if (!directory_.empty()) {
        std::string dayFile = FileNameFor(directory_, now);
        if (dayFile != fileName_) {
            CloseFile();
            fileName_ = std::move(dayFile);
        }
    }
    if (!OpenIfNeeded()) {
        return;
    }
    // O_APPEND and one write per line keep the lines of other processes on the same file whole;
    // a line the disk has no room for is taken back whole.
    if (!AppendWhole(fd_, line)) {
        CloseFile();
    }
}

bool TLogFile::OpenIfNeeded() {
    const auto now = std::chrono::steady_clock::now();
    if (fd_ >= 0 && now - checked_ >= kNameCheckInterval) {
        checked_ = now;
        struct stat named {};
        if (stat(fileName_.c_str(), &named) != 0 || named.st_dev != device_ ||
            named.st_ino != inode_) {
            CloseFile();  // moved away or deleted: lines go under the name again
        }
    }
    if (fd_ >= 0) {
        return true;
    }
    fd_ = open(fileName_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        return false;
    }
    struct stat opened {};
    fstat(fd_, &opened);
    device_ = opened.st_dev;
    inode_ = opened.st_ino;
    checked_ = now;
    return true;
}

void TLogFile::CloseFile() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}
