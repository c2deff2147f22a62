#pragma once

#include "doorlock/IssueCardRecord.h"

#include <optional>
#include <string>
#include <vector>

// Journal rows the record store could not take, kept in a text file beside it until it can: one
// row per line, the ten columns in table order separated by tabs, date-times in the store's
// form, a backslash escaping tab, CR, LF and itself.
class TPendingJournal {
public:
    explicit TPendingJournal(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    // Appends the row and syncs it to disk. On failure nothing is added and error says why.
    bool Append(const TIssueCardRecord& record, std::string& error) const;

    struct TContents {
        std::vector<TIssueCardRecord> rows;
        std::vector<std::string> unreadableLines;  // a line cut short by a crash, or edited by hand
    };
    // Nothing when there is no file; throws std::runtime_error when it exists but cannot be read.
    std::optional<TContents> Read() const;

    // Deletes the file once its rows are safe in the store; throws std::runtime_error if it cannot.
    void Remove() const;

private:
    std::string path_;
};

std::string FormatPendingLine(const TIssueCardRecord& record);
std::optional<TIssueCardRecord> ParsePendingLine(const std::string& line);
