#pragma once

#include "host/text/DateTime.h"

#include <sys/types.h>

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

// The operation log: one line per event, "yyyy-mm-dd hh:nn:ss " + text + CR LF, in GBK.
// The file is opened by the first line and then kept open for appending, so a request's lines do
// not each pay for opening it; at most a second after the file was moved away or deleted, the
// next line starts it afresh under its name.
class TLogFile {
public:
    struct DailyFiles {};

    // Every line into the one named file. Stores the name; touches no file.
    explicit TLogFile(std::string fileName, const TClock& clock = SystemClock());
    // A file a day in the directory (FileNameFor): each line goes into the file of the day the
    // clock gives for it, so a service that runs past midnight starts the next day's file with
    // its first line after midnight.
    TLogFile(DailyFiles, std::string directory, const TClock& clock = SystemClock());
    ~TLogFile();
    TLogFile(const TLogFile&) = delete;
    TLogFile& operator=(const TLogFile&) = delete;

    // Directory + "yyyymmdd" of the given day + ".LOG".
    static std::string FileNameFor(const std::string& directory, TDateTime day);

    // Appends one stamped line (later lines of a multi-line text carry no stamp). Safe from any
    // thread and from several processes on one file; an input or output error drops the line and
    // closes the file, so the next line opens it afresh.
    void WriteLog(std::string_view text);

private:
    bool OpenIfNeeded();
    void CloseFile();

    std::string directory_;  // empty: one file
    std::string fileName_;
    const TClock& clock_;
    std::mutex mutex_;
    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::chrono::steady_clock::time_point checked_;
};
