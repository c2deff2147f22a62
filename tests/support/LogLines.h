#pragma once

#include <string>
#include <string_view>
#include <vector>

// What a program logged. A log file holds GBK text in CR LF lines; each entry starts with the
// stamp "yyyy-mm-dd hh:nn:ss ", and the further lines of a multi-line entry (a request) carry none.

// The file's text in UTF-8; empty when it does not exist.
std::string ReadLogText(const std::string& path);

// The text of every .LOG file in the folder, run together: a program on the real clock names its
// file after a day the test cannot know for sure.
std::string ReadLogFolderText(const std::string& dir);

// The lines without their CR LF. What follows the last CR LF, which a whole log never has, goes
// to rest when asked for.
std::vector<std::string> CrLfLines(std::string_view text, std::string* rest = nullptr);

// The entries without their stamps; an unstamped line belongs to the entry before it.
std::vector<std::string> LogEntries(std::string_view text);

// Whether the entry is the line a service starts its log with: program, version, data directory
// and port.
bool IsStartLine(const std::string& entry);

// The entries without the start lines, for a test about what comes after them.
std::vector<std::string> WithoutStartLines(std::vector<std::string> entries);
