/*
 * Turns a program's GBK log, in CR LF lines, into UTF-8 entries. Files are read whole and
 * converted, split at CR LF, grouped into entries by their leading stamp, and the service's start
 * lines can then be dropped.
 */
#include "support/LogLines.h"

#include "host/text/CodePage.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

std::string ReadLogText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return GbkToUtf8(bytes.str());
}

std::string ReadLogFolderText(const std::string& dir) {
    std::string text;
    // Directory iteration order is unspecified, so several files are joined in no fixed order. The
    // extension test is case-sensitive, so ".log" files are skipped.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() == ".LOG") {
            text += ReadLogText(entry.path().string());
        }
    }
    return text;
}

std::vector<std::string> CrLfLines(std::string_view text, std::string* rest) {
    std::vector<std::string> lines;
    size_t start = 0;
    // A line ends only at CR LF, so a lone LF stays inside its line. Whatever follows the last CR
    // LF never becomes a line.
    for (size_t end; (end = text.find("\r\n", start)) != std::string_view::npos; start = end + 2) {
        lines.emplace_back(text.substr(start, end - start));
    }
    if (rest) {
        *rest = text.substr(start);
    }
    return lines;
}

std::vector<std::string> LogEntries(std::string_view text) {
    static const std::regex stamp(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d )");
    // The length of "yyyy-mm-dd hh:nn:ss ": 10 for the date, 1 space, 8 for the time and 1
    // trailing space.
    constexpr size_t kStampLength = 20;
    std::vector<std::string> entries;
    for (const std::string& line : CrLfLines(text)) {
        if (std::regex_search(line, stamp)) {
            entries.push_back(line.substr(kStampLength));
        } else if (!entries.empty()) {
            entries.back() += "\r\n" + line;
        }
    }
    return entries;
}

bool IsStartLine(const std::string& entry) {
    static const std::regex start(R"(^\S+ \d+(\.\d+)+, 数据目录 .*, 端口 -?\d+$)");
    // regex_match must cover the whole entry, so an entry with continuation lines never counts as
    // a start line.
    return std::regex_match(entry, start);
}

std::vector<std::string> WithoutStartLines(std::vector<std::string> entries) {
    std::erase_if(entries, IsStartLine);
    return entries;
}
