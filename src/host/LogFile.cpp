#include "host/LogFile.h"

#include "host/CodePage.h"
#include "host/FileIo.h"

#include <fcntl.h>
#include <unistd.h>

TLogFile::TLogFile(std::string fileName, const Clock& clock)
    : fileName_(std::move(fileName)), clock_(clock) {}

std::string TLogFile::FileNameFor(const std::string& programDirectory, TDateTime day) {
    return programDirectory + FormatDateStamp(day) + ".LOG";
}

void TLogFile::WriteLog(std::string_view text) {
    std::lock_guard lock(mutex_);
    const std::string line =
        Utf8ToGbk(FormatDateTime(clock_.Now()) + " " + std::string(text)) + "\r\n";
    // O_APPEND and one write per line keep the lines of other processes on the same file whole.
    const int fd = open(fileName_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    WriteAll(fd, line);
    close(fd);
}
