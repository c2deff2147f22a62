#pragma once

#include "host/DateTime.h"

#include <mutex>
#include <string>
#include <string_view>

// The operation log: one line per event, "yyyy-mm-dd hh:nn:ss " + text + CR LF, in GBK.
class TLogFile {
public:
    // Stores the name; touches no file.
    explicit TLogFile(std::string fileName, const Clock& clock = SystemClock());

    // Program directory + "yyyymmdd" of the given day + ".LOG".
    static std::string FileNameFor(const std::string& programDirectory, TDateTime day);

    // Appends one stamped line (later lines of a multi-line text carry no stamp). Safe from any
    // thread and from several processes on one file; an input or output error drops the line.
    void WriteLog(std::string_view text);

    const std::string& FileName() const { return fileName_; }

private:
    std::string fileName_;
    const Clock& clock_;
    std::mutex mutex_;
};
