/*
 * Keeps journal rows the record store refused as one tab-separated line each, so they can be
 * replayed later: Append writes and fsyncs one line, Read parses each line back into a row or
 * keeps it as unreadable text, and Remove deletes the file once its rows are stored. Escape and
 * SplitFields undo each other, so texts holding tabs or newlines survive.
 */
#include "doorlock/PendingJournal.h"

#include "host/files/FileIo.h"
#include "host/text/WholeNumber.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

// The ten fields of TIssueCardRecord; a line with more or fewer is unreadable.
constexpr size_t kColumns = 10;

std::string Escape(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '\\':
                // Doubling the backslash keeps a literal "\t" in a name from reading back as a
                // tab.
                escaped += "\\\\";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\r':
                escaped += "\\r";
                break;
            case '\n':
                escaped += "\\n";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// The line's fields, unescaped; nothing when an escape is unknown or cut off.
std::optional<std::vector<std::string>> SplitFields(const std::string& line) {
    // Starts with one empty field, so n tabs give n+1 fields and a line of just a tab gives two
    // empty ones.
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c != '\\') {
            fields.back() += c;
        } else if (++i < line.size()) {
            switch (line[i]) {
                case '\\':
                    fields.back() += '\\';
                    break;
                case 't':
                    fields.back() += '\t';
                    break;
                case 'r':
                    fields.back() += '\r';
                    break;
                case 'n':
                    fields.back() += '\n';
                    break;
                default:
                    // Any other escaped character makes the whole line unreadable instead of
                    // guessed; so does a lone backslash at its end.
                    return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
    return fields;
}

std::optional<bool> ReadFlag(const std::string& text) {
    if (text == "0" || text == "1") {
        return text == "1";
    }
    return std::nullopt;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Makes a new or vanished directory entry itself durable, not only the file's bytes.
void SyncDirectoryOf(const std::string& path) {
    const std::string directory = std::filesystem::path(path).parent_path().string();
    // A bare file name has an empty parent, so the current directory is synced; a directory that
    // cannot be opened is skipped without error.
    FileDescriptor fd(
        open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) {
        fsync(fd.get());
    }
}

}  // namespace

std::string FormatPendingLine(const TIssueCardRecord& r) {
    return Escape(r.registerId) + '\t' + Escape(r.cardNo) + '\t' + Escape(r.roomNo) + '\t' +
           std::to_string(r.cardType) + '\t' + FormatIsoDateTime(r.lastCheckInTime) + '\t' +
           FormatIsoDateTime(r.checkInTime) + '\t' + FormatIsoDateTime(r.checkOutTime) + '\t' +
           (r.isCopy ? "1" : "0") + '\t' + Escape(r.guestName) + '\t' +
           FormatIsoDateTime(r.opratingTime);
}

std::optional<TIssueCardRecord> ParsePendingLine(const std::string& line) {
    const auto fields = SplitFields(line);
    if (!fields || fields->size() != kColumns) {
        return std::nullopt;
    }
    const std::vector<std::string>& f = *fields;
    const auto cardType = ParseWholeNumber(f[3]);
    const auto last = ParseIsoDateTime(f[4]);
    const auto checkIn = ParseIsoDateTime(f[5]);
    const auto checkOut = ParseIsoDateTime(f[6]);
    const auto isCopy = ReadFlag(f[7]);
    const auto operating = ParseIsoDateTime(f[9]);
    // One bad field rejects the row, such as an IsCopy of "2" or a cut-off date-time, so no
    // half-parsed row reaches the store.
    if (!cardType || !last || !checkIn || !checkOut || !isCopy || !operating) {
        return std::nullopt;
    }
    return TIssueCardRecord{f[0],     f[1],      f[2],    *cardType, *last,
                            *checkIn, *checkOut, *isCopy, f[8],      *operating};
}

bool TPendingJournal::Append(const TIssueCardRecord& record, std::string& error) const {
    // Checked before the open creates the file, so only a newly made file gets its directory entry
    // synced below.
    const bool existed = access(path_.c_str(), F_OK) == 0;
    FileDescriptor fd(open(path_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
    if (fd.get() < 0) {
        error = std::strerror(errno);
        return false;
    }
    // A line cut short by a crash stays on its own; the new row starts a line of its own.
    std::string line = FormatPendingLine(record) + '\n';
    struct stat info {};
    char last = '\n';
    if (fstat(fd.get(), &info) == 0 && info.st_size > 0 &&
        pread(fd.get(), &last, 1, info.st_size - 1) == 1 && last != '\n') {
        line.insert(line.begin(), '\n');
    }
    // The row counts as kept only once fsync succeeds; errno then comes from whichever of the two
    // calls failed.
    if (!AppendWhole(fd.get(), line) || fsync(fd.get()) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (!existed) {
        SyncDirectoryOf(path_);
    }
    return true;
}

std::optional<TPendingJournal::TContents> TPendingJournal::Read() const {
    std::error_code error;
    const auto status = std::filesystem::status(path_, error);
    // status with an error code does not throw; a missing file means nothing is pending, not a
    // failure.
    if (status.type() == std::filesystem::file_type::not_found) {
        return std::nullopt;
    }
    std::ifstream file(path_, std::ios::binary);
    if (status.type() != std::filesystem::file_type::regular || !file) {
        throw std::runtime_error(path_ + ": cannot be read as a file of journal rows");
    }
    TContents contents;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty()) {
            continue;
        }
        if (auto record = ParsePendingLine(line)) {
            contents.rows.push_back(std::move(*record));
        } else {
            contents.unreadableLines.push_back(line);
        }
    }
    // The end of the file sets eof and fail, which are expected; only bad means the read itself
    // broke.
    if (file.bad()) {
        throw std::runtime_error(path_ + ": cannot be read");
    }
    return contents;
}

void TPendingJournal::Remove() const {
    std::error_code error;
    // A file that is already gone gives false with no error and counts as removed.
    if (!std::filesystem::remove(path_, error) && error) {
        throw std::runtime_error(path_ + ": " + error.message());
    }
    SyncDirectoryOf(path_);
}
